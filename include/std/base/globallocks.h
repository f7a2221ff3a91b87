// The process-wide locks of the framework.
#pragma once

#include "std/base/critsec.h"

// Each hands out a reference owned by the caller; ppCS must be non-null and
// point to null, else "ZTSTD" 1187 "ppCS". A missing lock stops the process.

// The initialisation lock that ZTSTD_Initialize and the counted module
// initialisers hold.
void ZTSTD_GetInitLock(ZTSTD::CriticalSection** ppCS);
// Random generator, instance suffix, host facts, trace settings, temporary
// folders, reporter set-up, crypto random method.
void ZTSTD_GetGlobalCS1(ZTSTD::CriticalSection** ppCS);
// Lock-file semaphores' enter and leave, the global report call.
void ZTSTD_GetGlobalCS2(ZTSTD::CriticalSection** ppCS);

namespace ZTSTD {

// The locks above as counted pointers, held for a guard's scope.
inline CPointer<CriticalSection> InitLock() {
    CPointer<CriticalSection> pLock;
    ZTSTD_GetInitLock(&pLock);
    return pLock;
}
inline CPointer<CriticalSection> GlobalCS1() {
    CPointer<CriticalSection> pLock;
    ZTSTD_GetGlobalCS1(&pLock);
    return pLock;
}

}  // namespace ZTSTD
