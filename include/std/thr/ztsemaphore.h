// Counting semaphore of the framework.
#pragma once

#include "std/base/ztbase.h"

namespace ZTSTD {

class Semaphore : public ZTBase {
public:
    // Takes one unit: true when taken, false when the timeout (ms) passed; a
    // negative timeout waits without limit.
    virtual bool Wait(long nTimeoutMs) = 0;
    // Gives one unit back.
    virtual void Post() = 0;
};

}  // namespace ZTSTD

// An unnamed, non-inheritable semaphore with the initial count and a maximum
// of 0x7FFFFFFF, one reference owned by the caller. ppSem must be non-null
// and point to null ("ZTSTD" 1187 "ppSem"); a failed creation raises the
// Win32 error. Returns true.
bool ZTSTD_CreateSemaphore(ZTSTD::Semaphore** ppSem, long nInitialCount);
