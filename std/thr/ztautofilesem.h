// Scope guard for a lock-file semaphore: entered for its scope, left and
// released at its end.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztfilesemaphore.h"
#include "std/base/ztnoncopyable.h"

namespace ZTSTD {

class AutoFileSemaphore : NonCopyable {
public:
    // Takes a reference and enters; an Enter that raises leaves nothing held.
    AutoFileSemaphore(FileSemaphoreNoReadLock* pSemaphore, bool bShared, long lTimeout) {
        if (pSemaphore)
            pSemaphore->AddRef();
        m_pSemaphore.Attach(pSemaphore);
        if (m_pSemaphore)
            m_pSemaphore->Enter(bShared, lTimeout);
    }
    ~AutoFileSemaphore() {
        if (m_pSemaphore)
            m_pSemaphore->Leave();
    }

private:
    CPointer<FileSemaphoreNoReadLock> m_pSemaphore;
};

}  // namespace ZTSTD
