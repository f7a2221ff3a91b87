/*
 * A gate that counts its users and lets an owner wait until they have left. A Guard enters only
 * while the gate is allowed; flag and count change under one lock. Call Disallow before
 * WaitUnused, or new guards may keep the count above zero.
 */
#include "std/base/objectlock.h"

#include <windows.h>

#include "std/base/ztwaitevent.h"

namespace ZTSTD {

ObjectLock::ObjectLock() { ZTSTD_CreateCriticalSection(&m_pCS); }

void ObjectLock::Allow() {
    AutoCriticalSection lock(m_pCS);
    m_bAllowed = true;
}

bool ObjectLock::Disallow() {
    AutoCriticalSection lock(m_pCS);
    const bool bWas = m_bAllowed;
    m_bAllowed = false;
    return bWas;
}

void ObjectLock::WaitUnused() {
    for (;;) {
        {
            AutoCriticalSection lock(m_pCS);
            if (m_nUsers == 0)
                return;
        }
        // The lock is already released here, so leaving guards can lower the count. A round pauses
        // for up to about 100 ms.
        Sleep(10);
        ZTSTD_WaitOnWaitEvent(90);
    }
}

ObjectLock::Guard::Guard(ObjectLock& lock) : m_pLock(&lock), m_bEntered(false) {
    AutoCriticalSection cs(lock.m_pCS);
    if (lock.m_bAllowed) {
        ++lock.m_nUsers;
        m_bEntered = true;
    }
}

ObjectLock::Guard::~Guard() {
    if (!m_bEntered)
        return;
    AutoCriticalSection cs(m_pLock->m_pCS);
    --m_pLock->m_nUsers;
}

}  // namespace ZTSTD
