// Registry string readers that return the Win32 code instead of raising; the
// application and the framework settings both read through them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A REG_SZ or REG_EXPAND_SZ value (not expanded) up to its first NUL. A value
// of size 0 is an empty string; another type is ERROR_BAD_CONFIGURATION.
LONG RegQueryWString(HKEY hKey, std::wstring& wstrValue, const wchar_t* szwValueName);

// The strings of a REG_MULTI_SZ value, up to the first empty one. A value of
// size 0 is an empty list; another type is ERROR_BAD_CONFIGURATION.
LONG RegQueryMultiWString(HKEY hKey, std::vector<std::wstring>& vecValues, const wchar_t* szwValueName);
