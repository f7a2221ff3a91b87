// Scope guard for a lock-file semaphore.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD {

// The lock-file semaphore's interface as the guard uses it. Stand-in: the
// lock-file module brings the class itself.
class FileSemaphoreNoReadLock : public ZTBase {
public:
    // Shared or exclusive, with a time-out in ms (-1 for ever, 0 one attempt).
    virtual void Enter(int nMode, long nTimeoutMs) = 0;
    virtual void Leave() = 0;
};

class AutoFileSemaphore {
public:
    AutoFileSemaphore(FileSemaphoreNoReadLock* pSemaphore, int nMode, long nTimeoutMs) {
        if (pSemaphore)
            pSemaphore->AddRef();
        m_pSemaphore.Attach(pSemaphore);
        if (m_pSemaphore)
            m_pSemaphore->Enter(nMode, nTimeoutMs);
    }
    ~AutoFileSemaphore() {
        if (m_pSemaphore)
            m_pSemaphore->Leave();
    }
    AutoFileSemaphore(const AutoFileSemaphore&) = delete;
    AutoFileSemaphore& operator=(const AutoFileSemaphore&) = delete;

private:
    CPointer<FileSemaphoreNoReadLock> m_pSemaphore;
};

}  // namespace ZTSTD
