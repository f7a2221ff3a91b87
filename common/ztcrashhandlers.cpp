/*
 * Leads the different kinds of failure to the dump routine and the end of the process. A fatal
 * error has no exception of its own, so one is raised under a guard to give the dump routine a
 * record and context; real exceptions reach it through the two filters. Pure calls and invalid
 * parameters are traced first and then take the fatal stop.
 */
#include "common/ztcrashhandlers.h"

#include "common/ztcrashstate.h"
#include "common/ztdumproutine.h"
#include "common/ztsehguard.h"
#include "std/base/fatal.h"
#include "std/trc/trace.h"

namespace ZTDUMPER {
namespace {

void RaiseStopCode(void* pCode) { RaiseException(*static_cast<DWORD*>(pCode), 0, 0, nullptr); }

// The endless sleep keeps the promise not to return, should TerminateProcess come back.
[[noreturn]] void EndAfterStop() {
    if (IsDebuggerPresent())
        ZTSTD_FatalStop();
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;)
        Sleep(INFINITE);
}

// The guard handles the raised code whatever the dump routine answers: also
// after the shut-down, when nothing is dumped, the process ends with 3.
void StopGuardFilter(EXCEPTION_POINTERS* pInfo, void* /*pArgument*/) {
    DumpRoutine(pInfo);
    EndAfterStop();
}

// dwCode tells the dump routine which stop this was. The local outlives the raise, so its address
// can be passed.
[[noreturn]] void Stop(const wchar_t* szwText, DWORD dwCode) {
    ProcessIdentity identity;
    if (IsDumpMessageBox())
        MessageBoxW(nullptr, szwText, L"Terminate", MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_ICONERROR);
    if (IsDebuggerPresent())
        ZTSTD_FatalStop();
    RunGuarded(RaiseStopCode, &dwCode, StopGuardFilter, nullptr);
    EndAfterStop();
}

}  // namespace

void __cdecl TerminateHandler() { Stop(L"Fatal error: the application will be terminated now", c_dwFatalErrorCode); }

void BadAllocationStop() { Stop(L"Bad allocation: the application will be terminated now", c_dwBadAllocationCode); }

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo) { return DumpRoutine(pInfo); }

// Sees exceptions before frame-based handlers do, so it acts only on codes it knows and passes the
// rest on.
LONG WINAPI VectoredHandler(EXCEPTION_POINTERS* pInfo) {
    const DWORD dwCode = pInfo && pInfo->ExceptionRecord ? pInfo->ExceptionRecord->ExceptionCode : 0;
    if (dwCode == c_dwHeapCorruptionCode) {
        DumpRoutine(pInfo);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // A diagnostic code asks for a dump without a crash: the thread resumes afterwards.
    if (IsDiagnosticCode(dwCode)) {
        DumpRoutine(pInfo);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void __cdecl PurecallHook() {
    ZTSTDTRC::Trace(1, L"STDRPTHOOK", L"purecall_hook\n\n");
    ZTSTD_FatalStopFlushTrace();
}

void __cdecl InvalidParameterHook(const wchar_t* szwExpression, const wchar_t* szwFunction, const wchar_t* szwFile,
                                  unsigned int nLine, uintptr_t /*pReserved*/) {
    ZTSTDTRC::Trace(1, L"STDRPTHOOK", L"Invalid_parameter_hook, expression: %ls, function:%ls, file: %ls, line: %u\n\n",
                    szwExpression, szwFunction, szwFile, nLine);
    ZTSTD_FatalStopFlushTrace();
}

}  // namespace ZTDUMPER
