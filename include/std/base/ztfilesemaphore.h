// The lock-file semaphore's interfaces: a cross-process lock held as an open
// handle on a named file, shared or exclusive. Time-outs are milliseconds:
// -1 waits for ever, 0 makes one attempt; an expired one raises "ZTSTD" 1197.
// The file access module implements them (std/io/ztfilesem.h).
#pragma once

#include "std/base/ztbase.h"

namespace ZTSTD {

// QueryInterface name "FileSemaphoreNoReadLock".
class FileSemaphoreNoReadLock : public ZTBaseQI {
public:
    virtual void Enter(bool bShared, long lTimeout) = 0;
    // Always ends not held; deletes the lock file unless another holder has it open.
    virtual void Leave() = 0;
    // An exclusive Enter before deleting what the lock guards.
    virtual void EnterForDelete(long lTimeout) = 0;
    // The path of the file actually locked.
    virtual const wchar_t* GetFileName() = 0;
    // -1 not held, 1 held shared, 0 held exclusive.
    virtual long GetLockMode() = 0;
};

// QueryInterface name "FileSemaphoreNoReadLock2".
class FileSemaphoreNoReadLock2 : public ZTBaseQI {
public:
    // bFailIfSuspended: raise 1195 instead of pausing while I/O is suspended.
    virtual void Enter2(bool bShared, long lTimeout, bool bFailIfSuspended) = 0;
};

}  // namespace ZTSTD
