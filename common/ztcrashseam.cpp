#include "common/ztcrashseam.h"

#include "std/base/fatal.h"
#include "std/trc/trace.h"

// Until the crash handling exists there is no dump and no crash exit code:
// every stop ends the way the fatal stop does on its own, with exit code 1.
// For the same reason ZTSTD_SetCrashHandlingInstalled(true) is not called
// anywhere yet: the fatal stop's breakpoint would then have nobody to take it.

namespace ZTDUMPER {

void PrepareDump() {}

void __cdecl TerminateHandler() { ZTSTD_FatalStop(); }

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* /*pInfo*/) { return EXCEPTION_CONTINUE_SEARCH; }

LONG WINAPI VectoredHandler(EXCEPTION_POINTERS* /*pInfo*/) { return EXCEPTION_CONTINUE_SEARCH; }

// No retry: the allocation fails as it would without a handler.
int __cdecl AllocationFailureHandler(size_t /*nSize*/) { return 0; }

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
