/*
 * Gives an object a hold on a named read/write lock whose entry is kept in storage shared by name.
 * EnterI gets the entry from the storage, locks it and only then puts it in m_oLock; LeaveI
 * unlocks, empties m_oLock and removes the name again, so a Put is matched by a Del on failure as
 * well as on leave. An object has at most one hold at a time. m_pCs guards the changes of m_oLock,
 * so that GetLockMode can be asked while another thread enters or leaves.
 */
#include <utility>

#include "std/base/fatal.h"
#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztclustersems.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {
constexpr wchar_t kModule[] = L"ZTNFSLOCK";
}  // namespace

ZTSTD::NfsCompatFSLockImpl::NfsCompatFSLockImpl(const std::wstring& wstrName) : m_wstrName(wstrName) {
    ZTSTD_CreateCriticalSection(&m_pCs);
    ZTSTD_ASSERT_TEXT(!ZTK8S::ForceMirrorNfsLocks(), "!ZTK8S::ForceMirrorNfsLocks()");
    ZTSTDTRC::Trace(4, kModule, L"Create NfsCompatFSLock: '%ls' this=%p", m_wstrName.c_str(),
                    static_cast<void*>(this));
}

ZTSTD::NfsCompatFSLockImpl::~NfsCompatFSLockImpl() {
    ZTSTDTRC::Trace(4, kModule, L"Destroy NfsCompatFSLock: '%ls' this=%p", m_wstrName.c_str(),
                    static_cast<void*>(this));
}

bool ZTSTD::NfsCompatFSLockImpl::QueryInterface(const char* szInterface, void** ppObject) {
    FileSemaphoreNoReadLock* pFirst = this;
    // The two interface pointers may differ in address, so each name in the table gets a pointer
    // already converted to its own type.
    FileSemaphoreNoReadLock2* pSecond = this;
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, pFirst,
                                      {{"FileSemaphoreNoReadLock", pFirst}, {"FileSemaphoreNoReadLock2", pSecond}});
}

long ZTSTD::NfsCompatFSLockImpl::GetLockMode() {
    ZTSTD::CPointer<ReadWriteLock> pMemShared;
    {
        ZTSTD::AutoCriticalSection acs(m_pCs);
        // The counted copy keeps the shared lock alive even if LeaveI empties m_oLock before
        // GetState runs.
        pMemShared = m_oLock.m_pMemShared;
    }
    if (!pMemShared)
        return -1;
    const long nState = pMemShared->GetState();
    // The numbers turn round here: GetState 0 (readers) gives 1, GetState 1 (a writer) gives 0,
    // and -1 (free) stays -1.
    return nState == -1 ? -1 : (nState == 0 ? 1 : 0);
}

void ZTSTD::NfsCompatFSLockImpl::CheckStates(long nStateLock, long nStateMemShared) const {
    ZTSTD_ASSERT_TEXT(nStateLock != -1 || nStateMemShared != -1, "nStateLock != -1 || nStateMemShared != -1");
}

void ZTSTD::NfsCompatFSLockImpl::EnterI(bool bShared, long lTimeout) {
    static constexpr char kName[] = "ZTSTD::NfsCompatFSLockImpl::EnterI";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    ZTSTDTRC::Trace(4, kModule, L"NfsCompatFSLock::Enter '%ls' this=%p", m_wstrName.c_str(),
                    static_cast<void*>(this));
    ZTSTD_ASSERT_TEXT(!m_oLock.m_pLock && !m_oLock.m_pMemShared, "!m_oLock.m_pLock && !m_oLock.m_pMemShared");
    SharedLockStorage& storage = GetSharedLockStorage();
    shared_lock_t entry = storage.Put(m_wstrName);
    try {
        // Waits without m_pCs, so GetLockMode answers -1 meanwhile instead of blocking. The flag
        // is turned round: bShared true asks for bExclusive false.
        entry.m_pMemShared->Lock(!bShared, lTimeout);
    } catch (...) {
        ZTERR::Error* pError = ZTSTD_TRACE_CAUGHT_TWICE(1, kModule, kName);
        // The failed Lock left no hold, so only the Put is undone; m_oLock was not touched.
        storage.Del(m_wstrName);
        measure.EndWithError(pError);
        ZTERR_RethrowError(pError);
        throw;
    }
    // Both states are read before the move, which leaves the pointers in entry null.
    const long nStateLock = entry.m_pLock->GetExclusiveState();
    const long nStateMemShared = entry.m_pMemShared->GetState();
    {
        ZTSTD::AutoCriticalSection acs(m_pCs);
        m_oLock = std::move(entry);
    }
    ZTSTDTRC::Trace(4, kModule, L"NfsCompatFSLock::Enter nStateLock=%d, nStateMemShared=%d", nStateLock,
                    nStateMemShared);
    CheckStates(nStateLock, nStateMemShared);
}

void ZTSTD::NfsCompatFSLockImpl::LeaveI() {
    static constexpr char kName[] = "ZTSTD::NfsCompatFSLockImpl::LeaveI";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    try {
        ZTSTDTRC::Trace(4, kModule, L"NfsCompatFSLock::Leave '%ls' this=%p", m_wstrName.c_str(),
                        static_cast<void*>(this));
        ZTSTD_ASSERT_TEXT(m_oLock.m_pLock && m_oLock.m_pMemShared, "m_oLock.m_pLock && m_oLock.m_pMemShared");
        const long nStateLock = m_oLock.m_pLock->GetExclusiveState();
        const long nStateMemShared = m_oLock.m_pMemShared->GetState();
        ZTSTDTRC::Trace(4, kModule, L"NfsCompatFSLock::LeaveI nStateLock=%d, nStateMemShared=%d", nStateLock,
                        nStateMemShared);
        CheckStates(nStateLock, nStateMemShared);
        m_oLock.m_pMemShared->Unlock();
        // Takes over the references, so m_pCs is held for the move alone and they are dropped
        // after Del.
        shared_lock_t entry;
        {
            ZTSTD::AutoCriticalSection acs(m_pCs);
            entry = std::move(m_oLock);  // leaves both fields null
        }
        GetSharedLockStorage().Del(m_wstrName);
    } catch (...) {
        // A hold that cannot be given back would block every holder on every host.
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, kModule, kName));
        ZTSTD_FatalStopFlushTrace();
    }
}

void ZTSTD::CreateNfsCompatFSLock(const std::wstring& wsName, FileSemaphoreNoReadLock** ppSem) {
    if (wsName.empty())
        ZTSTD_THROW_BAD_PARAM("szwFileName");
    *ppSem = new ZTSTD::RcClassImpl<NfsCompatFSLockImpl>(wsName);
}
