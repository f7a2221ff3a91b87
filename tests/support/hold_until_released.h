// How the lock helper children hold a lock for a test: take it, tell the test
// through the ready event, keep it until the release event is set (or the
// child is killed), give it back.
#pragma once

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "tests/support/new_filesem.h"

namespace hold_until_released {

// 2 when an event cannot be opened (bad arguments), else 0 once released.
template <class Take, class Give>
int HoldUntilReleased(const wchar_t* szwReady, const wchar_t* szwRelease, Take take, Give give) {
    ZTSTD::UniqueHandle hReady(OpenEventW(EVENT_MODIFY_STATE, FALSE, szwReady));
    ZTSTD::UniqueHandle hRelease(OpenEventW(SYNCHRONIZE, FALSE, szwRelease));
    if (!hReady || !hRelease)
        return 2;
    take();
    SetEvent(hReady.Get());
    WaitForSingleObject(hRelease.Get(), INFINITE);
    give();
    return 0;
}

// The lock-file semaphore on szwLock, shared or exclusive.
inline int HoldFileSem(bool bShared, const wchar_t* szwLock, const wchar_t* szwReady, const wchar_t* szwRelease) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    return HoldUntilReleased(
        szwReady, szwRelease,
        [&] {
            pSem = new_filesem::NewFileSem(szwLock);
            pSem->Enter(bShared, -1);
        },
        [&] { pSem->Leave(); });
}

}  // namespace hold_until_released
