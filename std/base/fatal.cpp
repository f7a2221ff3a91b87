#include "std/base/fatal.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<ZTSTD_FatalHook> g_pFatalHook{nullptr};
std::atomic<ZTSTD_TraceFlushHook> g_pTraceFlushHook{nullptr};
std::atomic<bool> g_bCrashHandlingInstalled{false};
}  // namespace

void ZTSTD_SetTraceFlushHook(ZTSTD_TraceFlushHook pHook) { g_pTraceFlushHook.store(pHook); }

void ZTSTD_FlushTraceForStop() {
    if (ZTSTD_TraceFlushHook pHook = g_pTraceFlushHook.load())
        pHook();
}

void ZTSTD_SetFatalHook(ZTSTD_FatalHook pHook) { g_pFatalHook.store(pHook); }
ZTSTD_FatalHook ZTSTD_GetFatalHook() { return g_pFatalHook.load(); }

void ZTSTD_SetCrashHandlingInstalled(bool bInstalled) { g_bCrashHandlingInstalled.store(bInstalled); }
bool ZTSTD_IsCrashHandlingInstalled() { return g_bCrashHandlingInstalled.load(); }

void ZTSTD_FatalStop() {
    // With nobody to take it, a breakpoint would end the process with
    // 0x80000003; the exit code of a fatal stop is 1.
    if (IsDebuggerPresent() || g_bCrashHandlingInstalled.load())
        DebugBreak();
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;)
        Sleep(INFINITE);
}

void ZTSTD_FatalStopFlushTrace() {
    ZTSTD_FlushTraceForStop();
    if (ZTSTD_FatalHook pHook = g_pFatalHook.load())
        pHook();
    ZTSTD_FatalStop();
}
