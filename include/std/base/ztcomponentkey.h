// The product's registry keys under HKEY_LOCAL_MACHINE; instance-specific
// through the instance suffix.
#pragma once

#include <string>

// "Software\ZemtrakLab\Components\34" and the suffix for names; the test
// installation (suffix "ZTTST") has a root of its own.
std::wstring ZTSTD_GetProductRegRoot();

// root\part1\part2, e.g. component "1103" version "1.0.0.0", or ".core" ".independent".
std::wstring ZTSTD_GetComponentRegKey(const std::wstring& wstrPart1, const std::wstring& wstrPart2);
