/*
 * Converts UTF-8 to UTF-16 and back in two constructors, each reserving for the worst case so that
 * one conversion call is enough. The terminator is written by hand because the length passed
 * leaves it out. Null input returns before anything is reserved.
 */
#include "std/conv/ztutf8.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {
[[noreturn]] void ThrowOutOfMemory(int nLine) {
    ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}
}  // namespace

// One wide character per byte, plus the terminator, always suffices.
ZTSTD_WideFromUtf8::ZTSTD_WideFromUtf8(const char* szText) {
    if (!szText)
        return;
    const size_t nLen = std::strlen(szText);
    if (nLen >= static_cast<size_t>(INT_MAX))
        ThrowOutOfMemory(__LINE__);
    wchar_t* p = Reserve(nLen + 1);
    // The API rejects a zero length, so empty text skips the call; a failed call also returns 0
    // and leaves an empty string.
    const int nWritten =
        nLen ? MultiByteToWideChar(CP_UTF8, 0, szText, static_cast<int>(nLen), p, static_cast<int>(nLen)) : 0;
    p[nWritten > 0 ? nWritten : 0] = L'\0';
    SetText(p);
}

// Four bytes per wide character, plus four, always suffice.
ZTSTD_Utf8FromWide::ZTSTD_Utf8FromWide(const wchar_t* szwText) {
    if (!szwText)
        return;
    const size_t nLen = std::wcslen(szwText);
    // Keeps nLen * 4 + 4 within INT_MAX, as the API takes its sizes as int.
    if (nLen > (static_cast<size_t>(INT_MAX) - 4) / 4)
        ThrowOutOfMemory(__LINE__);
    const size_t nRoom = nLen * 4 + 4;
    char* p = Reserve(nRoom);
    const int nWritten = nLen ? WideCharToMultiByte(CP_UTF8, 0, szwText, static_cast<int>(nLen), p,
                                                    static_cast<int>(nRoom - 1), nullptr, nullptr)
                              : 0;
    p[nWritten > 0 ? nWritten : 0] = '\0';
    SetText(p);
}
