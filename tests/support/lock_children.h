// What the lock and flag child processes share: the UTF-8 output line and the
// frame that starts the framework, runs one mode and prints a raised error.
#pragma once

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"

namespace lock_children {

inline void PrintLine(const std::wstring& wstrLine) {
    const std::wstring wstr = wstrLine + L"\n";
    const int n = WideCharToMultiByte(CP_UTF8, 0, wstr.c_str(), static_cast<int>(wstr.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string str(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstr.c_str(), static_cast<int>(wstr.size()), str.data(), n, nullptr, nullptr);
    fwrite(str.data(), 1, str.size(), stdout);
    fflush(stdout);
}

// pfnBeforeStart sees the arguments before the framework starts.
inline int ChildMain(int (*pfnRun)(int, wchar_t**), void (*pfnBeforeStart)(int, wchar_t**) = nullptr) {
    // Lines end in "\n" alone, as the tests split them.
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    if (pfnBeforeStart)
        pfnBeforeStart(argc, argv);
    ZTSTD_Initialize();
    int nResult = 5;
    try {
        nResult = pfnRun(argc, argv);
    } catch (ZTERR::Error* pRaw) {
        ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
        PrintLine(L"error=" + std::to_wstring(pError->GetId()));
    }
    ZTSTD_Deinitialize();
    LocalFree(argv);
    return nResult;
}

}  // namespace lock_children
