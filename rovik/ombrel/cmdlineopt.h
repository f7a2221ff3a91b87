// Options of the form name=value anywhere on the program's command line.
#pragma once

#include "afxlite/afxstr.h"

// Finds the first occurrence of szwName (case-sensitive, anywhere); it counts
// only when "=" follows at once. Blanks, quotes, apostrophes and backslashes
// after the "=" are skipped; the value ends at the next such character (or
// the end). False, with strValue empty, when the option is absent.
bool GetCommandLineOption(const wchar_t* szwCmdLine, const wchar_t* szwName, CStringW& strValue);
