// Read/write locks that span processes and hosts: many readers or one writer
// in the process, and the same exclusion towards other processes through a
// smart file lock on the lock file.
#pragma once

#include "std/base/ztbase.h"

namespace ZTSTD {

// QueryInterface name "ZTSTD::ReadWriteLock".
class ReadWriteLock : public ZTBaseQI {
public:
    // lTimeout in milliseconds, -1 for ever; an expired one raises "ZTSTD" 1197.
    virtual void Lock(bool bExclusive, long lTimeout) = 0;
    virtual void Unlock() = 0;
    // 1 held exclusive, 0 held shared, -1 free.
    virtual long GetState() = 0;
};

}  // namespace ZTSTD
