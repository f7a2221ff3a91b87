// Paths in the system's temporary folder for the tests' own scratch files.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// The temporary folder (with its final backslash) followed by the leaf.
inline std::wstring TempPath(const std::wstring& wstrLeaf) {
    wchar_t szwTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szwTemp);
    return szwTemp + wstrLeaf;
}

}  // namespace testsupport
