/*
 * Ends the process on an unrecoverable error and turns failed assertions into thrown errors. A
 * fatal stop breaks into a debugger or an installed crash handler, then terminates; the flushing
 * variant first writes out the trace and runs the registered hook. Hook and crash-handling flag
 * are atomics, so threads may set and read them without a lock.
 */
#include "std/base/fatal.h"

#include <windows.h>

#include <atomic>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/trc/traceinfo.h"

namespace {
std::atomic<ZTSTD_FatalHook> g_pFatalHook{nullptr};
std::atomic<bool> g_bCrashHandlingInstalled{false};

void FlushTrace() {
    if (ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer())
        pTracer->Flush();
}
}  // namespace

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
    // Keeps the caller's code from running on should the termination call come back.
    for (;;)
        Sleep(INFINITE);
}

void ZTSTD_FatalStopFlushTrace() {
    FlushTrace();
    // One load serves both test and call, so another thread clearing the hook in between cannot
    // cause a null call.
    if (ZTSTD_FatalHook pHook = g_pFatalHook.load())
        pHook();
    ZTSTD_FatalStop();
}

void ZTSTD_ThrowAssertionFailed(const char* szFile, int nLine, const char* szExpression) {
    FlushTrace();
    ZTERR_THROW_AT(szFile, nLine, L"ZTSTD", ZTSTD_ERR::AssertionFailed, nullptr,
                     szExpression ? szExpression : "");
}

void ZTSTD_Assert(bool bCondition, const char* szExpression, const char* szFile, int nLine) {
    if (!bCondition)
        ZTSTD_ThrowAssertionFailed(szFile, nLine, szExpression);
}
