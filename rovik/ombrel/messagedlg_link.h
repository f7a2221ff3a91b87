// Opening a link that the user clicked in the message dialog.
#pragma once

#include <windows.h>

#include <string>

#include "afxlite/afxstr.h"

// The link handler's buffer (1023 characters and the NUL) and the browser
// fallback's command-line buffer.
inline constexpr int kLinkBufferChars = 1024;
inline constexpr size_t kFallbackCommandLineChars = 520;

// What is opened for a link text: a text with an at sign becomes a mail link
// unless it already holds "mailto:" in any letter case.
CStringW GetLinkTarget(const CStringW& strLink);

// The argument as one command-line argument by the usual splitting rules
// (CommandLineToArgvW, the C run-time): always in double quotes, quotes
// escaped, backslashes doubled where they come before a quote.
std::wstring QuoteCommandLineArgument(const std::wstring& wstrArgument);

// The browser's open-command template cut at its first "%1" (quoted or not),
// a blank and the quoted target. False when that does not fit the fallback's
// buffer together with its NUL; the command line is then not started.
bool BuildBrowserCommandLine(const std::wstring& wstrTemplate, const std::wstring& wstrTarget,
                             std::wstring& wstrCommandLine);

// Opens the link through the shell; when that fails, starts the browser that
// is registered for ".htm" documents. Failures are silent.
void OpenLinkTarget(const CStringW& strLink, int nShowCmd);
