// UTF-8 form of a wide text, for the bytes that name and digest lock files.
#pragma once

#include <windows.h>

#include <string>

#include "std/err/errapi.h"

namespace ZTSTD_IO {

inline std::string Utf8Of(const std::wstring& wstr) {
    if (wstr.empty())
        return std::string();
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wstr.data(), static_cast<int>(wstr.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (nBytes <= 0)
        ZTSTD_THROW_LAST_ERROR();
    std::string str(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstr.data(), static_cast<int>(wstr.size()), str.data(), nBytes, nullptr,
                        nullptr);
    return str;
}

}  // namespace ZTSTD_IO
