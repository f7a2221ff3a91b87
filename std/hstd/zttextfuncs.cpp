/*
 * Small helpers that trim text in place, find the module's directory and expand environment
 * strings.
 */
#include "std/hstd/zttextfuncs.h"

#include <windows.h>

#include <cstdlib>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/win32/ztenvexpand.h"
#include "std/io/ztmodulepath.h"

void ZTSTD_TrimRight(std::wstring& wstrText) {
    // A space is not in the set, so "ab \n" becomes "ab " with the space kept.
    const size_t nLast = wstrText.find_last_not_of(L"\t\n\r\f\v");
    wstrText.resize(nLast == std::wstring::npos ? 0 : nLast + 1);
}

std::wstring ZTSTD_GetModuleDir() {
    const std::wstring wstrFile = ZTSTD_GetModuleFileName();
    wchar_t szwDrive[_MAX_DRIVE] = {};
    // The directory cannot be longer than the whole path, so this leaves room for it and the
    // terminator.
    std::wstring wstrDir(wstrFile.size() + 1, L'\0');
    if (_wsplitpath_s(wstrFile.c_str(), szwDrive, _MAX_DRIVE, wstrDir.data(), wstrDir.size(), nullptr, 0, nullptr,
                      0) != 0)
        return L".\\";
    wstrDir.resize(wcslen(wstrDir.c_str()));
    // A network path has no drive letter and so gives the current directory.
    if (!szwDrive[0] || wstrDir.empty())
        return L".\\";
    return szwDrive + wstrDir;
}

std::wstring MyExpandEnvStrings(const std::wstring& wstrText) {
    try {
        return ZTSTD::ExpandEnvStrings(wstrText.c_str());
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"STPREFIX", "MyExpandEnvStrings");
        return std::wstring();
    }
}

void ZTSTD_RemoveTrailingSeparators(std::wstring& wstrPath) {
    // A root loses its separator too: "C:\" becomes "C:", and "\" becomes empty.
    const size_t nLast = wstrPath.find_last_not_of(L"\\/");
    wstrPath.resize(nLast == std::wstring::npos ? 0 : nLast + 1);
}
