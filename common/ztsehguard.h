// A structured-exception guard for g++, which has no __try: a frame of our
// own on the thread's exception chain. Its handler sees every exception
// raised inside the guarded call before any outer frame or the unhandled-
// exception filter does, and also after the vectored handlers are gone.
#pragma once

#include <windows.h>

namespace ZTDUMPER {

typedef void (*GuardedCall)(void* pArgument);
// Must not return: it ends the process.
typedef void (*GuardFilter)(EXCEPTION_POINTERS* pInfo, void* pArgument);

// pCall must not let a C++ exception out (the frame would be left behind).
void RunGuarded(GuardedCall pCall, void* pCallArgument, GuardFilter pFilter, void* pFilterArgument);

}  // namespace ZTDUMPER
