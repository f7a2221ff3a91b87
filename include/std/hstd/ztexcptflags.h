// The process's exception flags from the command line and the Debug key.
#pragma once

#include <windows.h>

// Index of the first argument that is "-" or "/" followed by the name (case
// ignored), or -1.
int ZTSTD_FindSwitch(const wchar_t* szwName, int argc, const wchar_t* const* argv);

// Starts from dwFlags: the argument after the "df" switch, when there is one,
// read as an unsigned number (decimal, "0x" hex, leading-0 octal; reading
// stops at the first character that does not fit); then the Debug key's
// DWORD "ExcptFlags", when present, wins.
void ZTSTD_GetExceptionFlags(int argc, const wchar_t* const* argv, DWORD& dwFlags);
