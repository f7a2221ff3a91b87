// The failure handlers the process start-up installs: every crash, fatal
// error, pure call, invalid parameter and allocation failure ends in a dump,
// the crash event and exit code 3.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace ZTDUMPER {

// The fatal-error stop: the terminate handler and the process fatal hook.
void __cdecl TerminateHandler();
// The same with "Bad allocation" and the code 0xEEEDF00D.
[[noreturn]] void BadAllocationStop();

// Unhandled-exception filter and first vectored handler.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo);
LONG WINAPI VectoredHandler(EXCEPTION_POINTERS* pInfo);

// The run time's new-handler (new mode 1): nonzero asks for a retry once
// memory became available; a request that cannot succeed stops the process.
int __cdecl AllocationFailureHandler(size_t nSize);

// Trace the call, then the fatal stop with trace flush.
void __cdecl PurecallHook();
void __cdecl InvalidParameterHook(const wchar_t* szwExpression, const wchar_t* szwFunction, const wchar_t* szwFile,
                                  unsigned int nLine, uintptr_t pReserved);

}  // namespace ZTDUMPER
