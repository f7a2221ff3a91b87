/*
 * Refuses null, empty names, control characters and the characters Windows reserves in file names.
 */
#include "std/io/ztfilename.h"

#include <cwchar>

bool ZTSTD::IsUsableFileName(const wchar_t* szwText) {
    if (!szwText || !*szwText)
        return false;
    for (const wchar_t* p = szwText; *p; ++p)
        if (*p < 32 || std::wcschr(L"\\/:*?\"<>|", *p))
            return false;
    return true;
}
