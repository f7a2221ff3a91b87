// What the failure handlers do. The crash handling (dump tool, event-log
// entry, exit code 3) replaces the bodies of these stand-ins; the process
// start-up installs them as they are.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace ZTDUMPER {

// Run once by the start-up under the crash dumper's lock.
void PrepareDump();

// The fatal-error stop: the terminate handler and the process fatal hook.
void __cdecl TerminateHandler();
// Unhandled-exception filter and first vectored handler.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo);
LONG WINAPI VectoredHandler(EXCEPTION_POINTERS* pInfo);
// The run time's new-handler (new mode 1): nonzero asks for a retry.
int __cdecl AllocationFailureHandler(size_t nSize);

// Trace the call, then the fatal stop with trace flush (complete as they are).
void __cdecl PurecallHook();
void __cdecl InvalidParameterHook(const wchar_t* szwExpression, const wchar_t* szwFunction, const wchar_t* szwFile,
                                  unsigned int nLine, uintptr_t pReserved);

}  // namespace ZTDUMPER
