#include "std/base/objectlock.h"

#include <windows.h>

#include "std/base/fatal.h"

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

namespace {
// The process-wide wait event of the file layer is never signalled here; a
// private unsignalled event gives the same ~100 ms pass.
HANDLE GetWaitEvent() {
    static const HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return hEvent;
}
}  // namespace

void ObjectLock::WaitUnused() {
    for (;;) {
        {
            AutoCriticalSection lock(m_pCS);
            if (m_nUsers == 0)
                return;
        }
        Sleep(10);
        HANDLE hEvent = GetWaitEvent();
        if (!hEvent || WaitForSingleObject(hEvent, 90) == WAIT_FAILED)
            ZTSTD_FatalStop();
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
