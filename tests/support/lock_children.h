// What the lock and flag child processes share: the UTF-8 output line and the
// frame that starts the framework, runs one mode and prints a raised error.
#pragma once

#include <windows.h>
#include <shellapi.h>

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

}  // namespace lock_children
