// Small text functions of the instance and data-root decisions.
#pragma once

#include <string>

// Removes trailing tabs, line feeds, carriage returns, form feeds and vertical
// tabs (blanks stay).
void ZTSTD_TrimRight(std::wstring& wstrText);

// Drive and directory of the program's executable, or ".\" when either is empty.
std::wstring ZTSTD_GetModuleDir();

// Environment strings expanded; an error is traced as caught and gives "".
std::wstring MyExpandEnvStrings(const std::wstring& wstrText);

// Trailing "\" and "/" removed.
void ZTSTD_RemoveTrailingSeparators(std::wstring& wstrPath);
