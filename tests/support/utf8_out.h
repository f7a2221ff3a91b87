// How the helper programs hand text to the tests: UTF-8, written straight
// to the handle, one call per piece so lines of concurrent writers stay whole.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

inline void WriteUtf8(HANDLE hFile, const std::wstring& wstrText) {
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string strOut(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), strOut.data(), nBytes,
                        nullptr, nullptr);
    DWORD dwWritten = 0;
    WriteFile(hFile, strOut.data(), static_cast<DWORD>(strOut.size()), &dwWritten, nullptr);
}

// One line on the standard output.
inline void PrintLine(const std::wstring& wstrLine) {
    WriteUtf8(GetStdHandle(STD_OUTPUT_HANDLE), wstrLine + L"\n");
}

}  // namespace testsupport
