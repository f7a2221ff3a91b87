// Plain exclusive locks on a lock file: on an active-active cluster node the
// global lock over the process's lock storage (one holder per path in the
// process, then the smart file lock towards other hosts), elsewhere a
// lock-file semaphore.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD {

// QueryInterface name "ZTSTD::Lock".
class Lock : public ZTBaseQI {
public:
    // lTimeout in milliseconds, -1 for ever; an expired one raises "ZTSTD" 1197.
    virtual void Enter(long lTimeout) = 0;
    virtual void Leave() = 0;
};

// QueryInterface name "ZTSTD::NamedObject".
class NamedObject : public ZTBaseQI {
public:
    virtual const wchar_t* GetName() = 0;
};

// The global lock on an active-active cluster node (unless
// TQP_FORCE_MIRROR_NFS_LOCKS is on), else a local lock around the general
// lock-file semaphore. A null or empty name raises 1187 "szwFileName".
void CreateFileLock(CPointer<Lock>& pLock, const wchar_t* szwFileName);

}  // namespace ZTSTD
