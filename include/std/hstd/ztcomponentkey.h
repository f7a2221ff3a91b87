// The product's registry keys under HKEY_LOCAL_MACHINE; instance-specific
// through the instance suffix.
#pragma once

#include <windows.h>

#include <string>

// "Software\ZemtrakLab\Components\34" and the suffix for names; the test
// installation (suffix "ZTTST") has a root of its own.
std::wstring ZTSTD_GetProductRegRoot();

// root\part1\part2, e.g. component "1103" version "1.0.0.0", or ".core" ".independent".
std::wstring ZTSTD_GetComponentRegKey(const std::wstring& wstrPart1, const std::wstring& wstrPart2);

// Opens root\1103\1.0.0.0\Debug for reading; on success a key already held in
// hKey is closed and replaced. Returns the Win32 code.
LONG ZTSTD_OpenDebugKey(HKEY& hKey);

// Up to 4 bytes of the value, whatever its type (a REG_SZ "1" reads as 49);
// a longer value is ERROR_MORE_DATA.
LONG ZTSTD_RegQueryDword(HKEY hKey, DWORD& dwValue, const wchar_t* szwValueName);
