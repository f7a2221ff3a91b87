/*
 * Chooses a file lock for the current mode and implements the local kind. CreateFileLock gives a
 * GlobalLockImpl in a cluster unless mirrored locks are forced, and otherwise a LocalLockImpl,
 * which forwards to a file semaphore.
 */
#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztfilelockimpl.h"
#include "std/io/ztfilesem.h"

ZTSTD::LocalLockImpl::LocalLockImpl(const wchar_t* szwFileName) {
    ZTSTD_CreateFileSemaphoreNoReadLock(szwFileName, &m_pSem);
}

bool ZTSTD::NamedLockBase::QueryInterface(const char* szInterface, void** ppObject) {
    // The two bases have different addresses within the object. Converting before the pointer goes
    // out as void gives each interface its own address.
    Lock* pFirst = this;
    NamedObject* pSecond = this;
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, pFirst,
                                      {{"ZTSTD::Lock", pFirst}, {"ZTSTD::NamedObject", pSecond}});
}

void ZTSTD::LocalLockImpl::Enter(long lTimeout) { m_pSem->Enter(false, lTimeout); }

void ZTSTD::LocalLockImpl::Leave() {
    // Enter lets errors reach the caller, but a failed release is caught and traced here.
    try {
        m_pSem->Leave();
    }
    ZTERR_CATCH_TRACE(5, L"ZTNFSLOCK", "ZTSTD::LocalLockImpl::Leave")
}

void ZTSTD::CreateFileLock(CPointer<Lock>& pLock, const wchar_t* szwFileName) {
    if (!szwFileName || !*szwFileName)
        ZTSTD_THROW_BAD_PARAM("szwFileName");
    if (ZTSTD_IsAaCluster() && !ZTK8S::ForceMirrorNfsLocks())
        pLock.Attach(new ZTSTD::RcClassImpl<GlobalLockImpl>(szwFileName));
    else
        pLock.Attach(new ZTSTD::RcClassImpl<LocalLockImpl>(szwFileName));
}
