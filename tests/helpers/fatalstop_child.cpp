// Child for the fatal stop tests: stops the way its argument names.
#include <windows.h>

#include <cstring>
#include <thread>

#include "std/base/fatal.h"

namespace {
LONG WINAPI StandInCrashHandler(EXCEPTION_POINTERS* pInfo) {
    TerminateProcess(GetCurrentProcess(), pInfo->ExceptionRecord->ExceptionCode == EXCEPTION_BREAKPOINT ? 3 : 4);
    return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    if (std::strcmp(szMode, "stop") == 0)
        ZTSTD_FatalStop();
    if (std::strcmp(szMode, "flush") == 0)
        ZTSTD_FatalStopFlushTrace();
    if (std::strcmp(szMode, "hook") == 0) {
        ZTSTD_SetFatalHook([] { TerminateProcess(GetCurrentProcess(), 7); });
        ZTSTD_FatalStopFlushTrace();
    }
    if (std::strcmp(szMode, "handled") == 0) {
        // Stands in for the crash handler: takes the breakpoint, ends with 3.
        SetUnhandledExceptionFilter(StandInCrashHandler);
        ZTSTD_SetCrashHandlingInstalled(true);
        ZTSTD_FatalStop();
    }
    if (std::strcmp(szMode, "stop-thread") == 0) {
        std::thread([] { ZTSTD_FatalStop(); }).join();
    }
    return 0;
}
