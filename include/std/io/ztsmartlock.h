// Smart file locks: the cross-host building block of the network-share
// locks. The lock file is opened for writing without client-side caching, so
// the file server itself decides whether a second opener gets in: shared
// holders share read and write, an exclusive holder shares nothing. Inside
// the process every lock on one path serialises on one named critical
// section. Nothing is written to the file and it is never deleted.
#pragma once

#include <string>

#include "std/base/ztbase.h"

namespace ZTSTD {

// QueryInterface name "ZTSTD::SmartFileLock".
class SmartFileLock : public ZTBaseQI {
public:
    // lTimeout in milliseconds, -1 for ever, 0 one attempt; an expired one
    // raises "ZTSTD" 1197. Locking a locked object raises 1198.
    virtual void Lock(bool bExclusive, long lTimeout) = 0;
    // Nothing when not locked.
    virtual void Unlock() = 0;
    // -1 not locked, 0 locked shared, 1 locked exclusive.
    virtual long GetExclusiveState() = 0;
};

}  // namespace ZTSTD

// wstrSemaphoreLockFile must not be empty; *ppSmartFileLock must be null and
// receives the caller's reference.
void ZTSTD_CreateSmartFileLock(const std::wstring& wstrSemaphoreLockFile, ZTSTD::SmartFileLock** ppSmartFileLock);
