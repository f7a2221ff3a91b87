// Process-wide slots holding a counted object behind a reader-writer lock.
#pragma once

#include <windows.h>

#include "std/base/cpointer.h"

namespace ZTSTD {

// A reference to what a process-wide slot holds, read under its lock's
// shared mode so the holder cannot let go of it in between; null stays null.
template <class T>
CPointer<T> TakeShared(SRWLOCK& lock, T* const& pSlot) {
    AcquireSRWLockShared(&lock);
    T* p = pSlot;
    if (p)
        p->AddRef();
    ReleaseSRWLockShared(&lock);
    return CPointer<T>(p);
}

}  // namespace ZTSTD
