/*
 * Presents an exclusive file lock as a semaphore with a shared and an exclusive mode. A shared
 * Enter only records its state, while an exclusive one waits on the lock obtained from
 * CreateFileLock. m_nState remembers which of the two happened, so Leave knows whether there is a
 * real lock to give back. An object is not re-entrant: each Enter has to be followed by Leave
 * before the next Enter.
 */
#include "std/base/fatal.h"
#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/io/ztclustersems.h"

ZTSTD::FileSemGlobalLockImpl::FileSemGlobalLockImpl(const std::wstring& wstrName) {
    CreateFileLock(m_pLock, wstrName.c_str());
    ZTSTD_ASSERT_TEXT(!ZTK8S::ForceMirrorNfsLocks(), "!ZTK8S::ForceMirrorNfsLocks()");
}

bool ZTSTD::FileSemGlobalLockImpl::QueryInterface(const char* szInterface, void** ppObject) {
    FileSemaphoreNoReadLock* pFirst = this;
    FileSemaphoreNoReadLock2* pSecond = this;
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, pFirst,
                                      {{"FileSemaphoreNoReadLock", pFirst}, {"FileSemaphoreNoReadLock2", pSecond}});
}

void ZTSTD::FileSemGlobalLockImpl::Enter(bool bShared, long lTimeout) {
    ZTSTD_ASSERT_TEXT(LCK_STATE_UNLOCKED == m_nState, "LCK_STATE_UNLOCKED == m_nState");
    if (bShared) {
        // Readers of the flag files take no lock: their writers replace whole files.
        m_nState = LCK_STATE_SHARED;
        return;
    }
    // The state changes only after the wait has succeeded. If Enter throws, m_nState stays
    // unlocked and a later Leave does nothing instead of releasing a lock that was never taken.
    m_pLock->Enter(lTimeout);
    m_nState = LCK_STATE_EXCLUSIVE;
}

void ZTSTD::FileSemGlobalLockImpl::Leave() {
    switch (m_nState) {
        case LCK_STATE_UNLOCKED:
            return;
        case LCK_STATE_SHARED:
            m_nState = LCK_STATE_UNLOCKED;
            return;
        case LCK_STATE_EXCLUSIVE:
            // Released first, recorded second: if the lock's Leave throws, the state still says
            // exclusive.
            m_pLock->Leave();
            m_nState = LCK_STATE_UNLOCKED;
            return;
        default:
            ZTSTD_THROW_ASSERTION("LCK_STATE_UNLOCKED == m_nState");
    }
}

const wchar_t* ZTSTD::FileSemGlobalLockImpl::GetFileName() {
    ZTSTD_ASSERT_TEXT(!!m_pLock, "m_pLock");
    ZTSTD::CPointer<NamedObject> pNamed;
    const bool bNamed = m_pLock->QueryInterface("ZTSTD::NamedObject", reinterpret_cast<void**>(&pNamed));
    ZTSTD_ASSERT_TEXT(bNamed && pNamed, "pNamed");
    // The name lives in m_pLock, which this object keeps.
    return pNamed->GetName();
}

// Exclusive answers 0 and not held answers -1, so the result must be compared with these values
// and not tested as true or false.
long ZTSTD::FileSemGlobalLockImpl::GetLockMode() {
    if (m_nState == LCK_STATE_SHARED)
        return 1;
    if (m_nState == LCK_STATE_EXCLUSIVE)
        return 0;
    return -1;
}

void ZTSTD::CreateFileSemGlobalLock(const std::wstring& wsName, FileSemaphoreNoReadLock** ppSem) {
    *ppSem = new ZTSTD::RcClassImpl<FileSemGlobalLockImpl>(wsName);
}
