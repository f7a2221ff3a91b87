// What the lock and flag child processes share: the UTF-8 output line, the
// frame that starts the framework, runs one mode and prints a raised error,
// and the counter file that holders add to inside a lock.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "tests/support/utf8_out.h"

namespace lock_children {

using testsupport::PrintLine;

// pfnBeforeStart sees the arguments before the framework starts.
inline int ChildMain(int (*pfnRun)(int, wchar_t**), void (*pfnBeforeStart)(int, wchar_t**) = nullptr) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const ZTSTD::UniqueLocal argvOwner(argv);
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
    return nResult;
}

// Reads the decimal count in the file (none: 0) and writes it back one
// higher; false when the file cannot be opened, read or written.
inline bool AddOneToCounterFile(const wchar_t* szwCounter) {
    ZTSTD::UniqueFileHandle hCounter(CreateFileW(szwCounter, GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!hCounter)
        return false;
    char szText[32] = {};
    DWORD dwRead = 0;
    if (!ReadFile(hCounter.Get(), szText, sizeof(szText) - 1, &dwRead, nullptr))
        return false;
    const unsigned nValue = static_cast<unsigned>(strtoul(szText, nullptr, 10)) + 1;
    const int n = snprintf(szText, sizeof(szText), "%u", nValue);
    DWORD dwWritten = 0;
    return SetFilePointer(hCounter.Get(), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           WriteFile(hCounter.Get(), szText, static_cast<DWORD>(n), &dwWritten, nullptr) &&
           SetEndOfFile(hCounter.Get());
}

}  // namespace lock_children
