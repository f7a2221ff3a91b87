// Failure hooks of the C run-time library that not every msvcrt.dll has
// (Wine's lacks all of them, and exports the new-handler pair only under
// their decorated names). They are looked up at run time and used where
// present, so one executable does the whole job wherever it runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZTCRT {

typedef void(__cdecl* InvalidParameterHandler)(const wchar_t* szwExpression, const wchar_t* szwFunction,
                                               const wchar_t* szwFile, unsigned int nLine, uintptr_t pReserved);
typedef void(__cdecl* PurecallHandler)();
typedef int(__cdecl* NewHandler)(size_t nSize);

// Each sets the hook and gives back what it replaced; *pbPresent (when given)
// tells whether the run time has the function. Absent: nothing happens and
// the result is null (or 0).
InvalidParameterHandler SetInvalidParameterHandler(InvalidParameterHandler pHandler, bool* pbPresent = nullptr);
PurecallHandler SetPurecallHandler(PurecallHandler pHandler, bool* pbPresent = nullptr);
NewHandler SetNewHandler(NewHandler pHandler, bool* pbPresent = nullptr);
int SetNewMode(int nMode, bool* pbPresent = nullptr);
// Without the function the locale stays process-wide; the result is then -1.
int ConfigThreadLocale(int nType);
// Without the function abort keeps its message; the result is then 0.
unsigned int SetAbortBehavior(unsigned int nFlags, unsigned int nMask);

// Where g++'s pure virtual calls go (its code never reaches the run time's
// pure-call handler). Null: the compiler's default message and terminate.
PurecallHandler SetPureVirtualHook(PurecallHandler pHandler);

}  // namespace ZTCRT
