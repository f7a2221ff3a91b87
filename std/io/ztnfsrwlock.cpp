#include "std/io/ztnfsrwlock.h"

#include <windows.h>

#include <cwchar>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

constexpr wchar_t c_szwModule[] = L"ZTNFSLOCK";
constexpr char c_szLock[] = "ZTSTD::NfsReadWriteLockImpl::Lock";
constexpr char c_szUnlock[] = "ZTSTD::NfsReadWriteLockImpl::Unlock";
constexpr char c_szAfterRead[] = "ZTSTD::NfsReadWriteLockImpl::AfterReadLockAcquired";
constexpr char c_szAfterWrite[] = "ZTSTD::NfsReadWriteLockImpl::AfterWriteLockAcquired";
constexpr char c_szBeforeUnlock[] = "ZTSTD::NfsReadWriteLockImpl::BeforeUnlock";
constexpr wchar_t c_szwStateFormat[] = L"%hs: nState=%d, nActive=%d, m_pLock='%p'";
constexpr wchar_t c_szwTimeoutFormat[] = L"%hs: STDE_TIMEOUT -- do partial Unlock, nState=%d, nActive=%d, m_pLock='%p'";

bool IsTimeout(ZTERR::Error* pError) {
    return pError->GetId() == ZTSTD_ERR::Timeout && pError->GetModule() && wcscmp(pError->GetModule(), L"ZTSTD") == 0;
}

// Takes the file lock; a timeout comes back as the error, any other failure goes on up.
ZTSTD::CPointer<ZTERR::Error> LockOrTimeout(ZTSTD::SmartFileLock* pLock, bool bExclusive, long lTimeout) {
    try {
        pLock->Lock(bExclusive, lTimeout);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        if (!IsTimeout(pError))
            ZTERR_RethrowError(pError.Detach());
        return pError;
    }
    return ZTSTD::CPointer<ZTERR::Error>();
}

}  // namespace

ZTSTD::CPointer<ZTSTD::ReadWriteLock> ZTSTD::NfsReadWriteLockImpl::Create(SmartFileLock* pLock) {
    ZTDBG::CDbgTimeMeasurer3 measure(c_szwModule, "ZTSTD::NfsReadWriteLockImpl::NfsReadWriteLockImpl", 4);
    return ZTSTD::CPointer<ZTSTD::ReadWriteLock>(new ZTSTD::RcClassImpl<NfsReadWriteLockImpl>(pLock));
}

ZTSTD::NfsReadWriteLockImpl::NfsReadWriteLockImpl(SmartFileLock* pLock) {
    ZTSTD_CHECK_PARAM(pLock);
    pLock->AddRef();
    m_pLock.Attach(pLock);
    ZTSTD_CreateCriticalSection(&m_pReadersCs);
}

ZTSTD::NfsReadWriteLockImpl::~NfsReadWriteLockImpl() {
    ZTDBG::CDbgTimeMeasurer3 measure(c_szwModule, "ZTSTD::NfsReadWriteLockImpl::~NfsReadWriteLockImpl", 4);
    // The file lock is not given back here: holders unlock first.
    m_pLock.Release();
    m_pReadersCs.Release();
}

void ZTSTD::NfsReadWriteLockImpl::TraceState(const wchar_t* szwFormat, const char* szFunction) {
    ZTSTDTRC::Trace(4, c_szwModule, szwFormat, szFunction, m_pLock->GetExclusiveState(), ActiveCount(),
                    static_cast<void*>(m_pLock.Get()));
}

void ZTSTD::NfsReadWriteLockImpl::StopOnBrokenState(const char* szFunction) {
    ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
    ZTERR_TRACE_CAUGHT(1, pError, c_szwModule, szFunction);
    ZTSTD_FatalStopFlushTrace();
}

void ZTSTD::NfsReadWriteLockImpl::Lock(bool bExclusive, long lTimeout) {
    const char* szMode = bExclusive ? "EXCLUSIVE" : "SHARED";
    ZTSTDTRC::Trace(4, c_szwModule, L"%hs: BEGIN %hs nState=%d, nActive=%d, m_pLock='%p'", c_szLock, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
    try {
        ReadWriteLockT::Lock(bExclusive, lTimeout);
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, c_szwModule, c_szLock);
        ZTSTDTRC::Trace(4, c_szwModule, L"%hs: END %hs FAILED nState=%d, nActive=%d, m_pLock='%p'", c_szLock, szMode,
                        m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
        ZTERR_RethrowError(pError);
        throw;
    }
    ZTSTDTRC::Trace(4, c_szwModule, L"%hs: END %hs nState=%d, nActive=%d, m_pLock='%p'", c_szLock, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
}

void ZTSTD::NfsReadWriteLockImpl::Unlock() {
    const char* szMode = ActiveCount() == -1 ? "EXCLUSIVE" : "SHARED";
    ZTSTDTRC::Trace(4, c_szwModule, L"%hs: BEGIN %hs nState=%d, nActive=%d, m_pLock='%p'", c_szUnlock, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
    try {
        UnlockI(false);
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, c_szwModule, c_szUnlock);
        ZTSTDTRC::Trace(4, c_szwModule, L"%hs: END %hs FAILED nState=%d, nActive=%d, m_pLock='%p'", c_szUnlock, szMode,
                        m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
        ZTERR_RethrowError(pError);
        throw;
    }
    ZTSTDTRC::Trace(4, c_szwModule, L"%hs: END %hs nState=%d, nActive=%d, m_pLock='%p'", c_szUnlock, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
}

void ZTSTD::NfsReadWriteLockImpl::AfterReadLockAcquired(long lTimeout) {
    ZTDBG::CDbgTimeMeasurer3 measure(c_szwModule, c_szAfterRead, 4);
    ZTSTD::CPointer<ZTERR::Error> pTimeout;
    try {
        TraceState(c_szwStateFormat, c_szAfterRead);
        const long nState = m_pLock->GetExclusiveState();
        ZTSTD_ASSERT_TEXT(-1 == nState || 0 == nState, "-1 == nState || 0 == nState");
        // Readers arriving while the first one opens the file wait here, so
        // none goes on before the file is held.
        ZTSTD::AutoCriticalSection acs(m_pReadersCs);
        ZTSTD_ASSERT_TEXT(-2 != m_cntLock.load(), "-2 != m_cntLock.load()");
        long nExpected = 0;
        if (m_cntLock.compare_exchange_strong(nExpected, 1)) {
            pTimeout = LockOrTimeout(m_pLock.Get(), false, lTimeout);
            if (pTimeout) {
                TraceState(c_szwTimeoutFormat, c_szAfterRead);
                m_cntLock = 0;
                UnlockI(true);
            }
        }
    } catch (...) {
        StopOnBrokenState(c_szAfterRead);
    }
    if (pTimeout) {
        measure.EndWithError(pTimeout);
        ZTERR_RethrowError(pTimeout.Detach());
    }
}

void ZTSTD::NfsReadWriteLockImpl::AfterWriteLockAcquired(long lTimeout) {
    ZTDBG::CDbgTimeMeasurer3 measure(c_szwModule, c_szAfterWrite, 4);
    ZTSTD::CPointer<ZTERR::Error> pTimeout;
    try {
        TraceState(c_szwStateFormat, c_szAfterWrite);
        ZTSTD_ASSERT_TEXT(-1 == m_pLock->GetExclusiveState(), "-1 == nState");
        for (;;) {
            ZTSTD_ASSERT_TEXT(-2 != m_cntLock.load(), "-2 != m_cntLock.load()");
            long nExpected = 0;
            if (m_cntLock.compare_exchange_strong(nExpected, -1))
                break;
            TraceState(L"%hs: EXTRA ITERATION IS NEEDED nState=%d, nActive=%d, m_pLock='%p'", c_szAfterWrite);
            SwitchToThread();
        }
        pTimeout = LockOrTimeout(m_pLock.Get(), true, lTimeout);
        if (pTimeout) {
            TraceState(c_szwTimeoutFormat, c_szAfterWrite);
            // Back to 0 before the hold is handed on: a reader given the lock
            // must find the file lock free to take, or it would go on without it.
            m_cntLock = 0;
            UnlockI(true);
            AfterTimeoutUnlock();
        }
    } catch (...) {
        StopOnBrokenState(c_szAfterWrite);
    }
    if (pTimeout) {
        measure.EndWithError(pTimeout);
        ZTERR_RethrowError(pTimeout.Detach());
    }
}

void ZTSTD::NfsReadWriteLockImpl::BeforeUnlock() {
    ZTDBG::CDbgTimeMeasurer3 measure(c_szwModule, c_szBeforeUnlock, 4);
    try {
        TraceState(c_szwStateFormat, c_szBeforeUnlock);
        long nShared = 1;
        long nExclusive = -1;
        if (m_cntLock.compare_exchange_strong(nShared, -2) || m_cntLock.compare_exchange_strong(nExclusive, -2)) {
            TraceState(c_szwStateFormat, c_szBeforeUnlock);
            ZTSTD_ASSERT_TEXT(-1 != m_pLock->GetExclusiveState(), "-1 != nState");
            m_pLock->Unlock();
            m_cntLock = 0;
        }
    } catch (...) {
        StopOnBrokenState(c_szBeforeUnlock);
    }
}
