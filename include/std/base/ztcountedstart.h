// A module that its first user starts and its last user stops. The count
// and both calls are under the framework's initialisation lock, so a start
// and a stop on other threads never overlap.
#pragma once

#include <windows.h>

#include "std/base/critsec.h"
#include "std/base/globallocks.h"

namespace ZTSTD {

// One user more; fnFirst runs for the first.
template <class F>
void CountedStart(volatile LONG& nUsers, F&& fnFirst) {
    const CPointer<CriticalSection> pLock = InitLock();
    AutoCriticalSection acs(pLock);
    if (InterlockedIncrement(&nUsers) == 1)
        fnFirst();
}

// One user fewer; fnLast runs when none is left. Without users nothing changes.
template <class F>
void CountedStop(volatile LONG& nUsers, F&& fnLast) {
    const CPointer<CriticalSection> pLock = InitLock();
    AutoCriticalSection acs(pLock);
    if (nUsers > 0 && InterlockedDecrement(&nUsers) == 0)
        fnLast();
}

}  // namespace ZTSTD
