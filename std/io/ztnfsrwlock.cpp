/*
 * Joins the in-process read/write lock to the lock on a file, so that one file hold serves all
 * readers of this object or its one writer. ReadWriteLockT decides whose turn it is and calls the
 * hooks: the two After hooks take the file lock once a thread is counted in, and BeforeUnlock
 * gives it back when the last holder leaves. m_cntLock records the file hold, and its
 * compare-exchange picks the thread that takes or releases it. A file time-out is undone and
 * raised to the caller, while other errors in a hook stop the process.
 */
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

constexpr wchar_t kModule[] = L"ZTNFSLOCK";
constexpr char kLock[] = "ZTSTD::NfsReadWriteLockImpl::Lock";
constexpr char kUnlock[] = "ZTSTD::NfsReadWriteLockImpl::Unlock";
constexpr char kAfterRead[] = "ZTSTD::NfsReadWriteLockImpl::AfterReadLockAcquired";
constexpr char kAfterWrite[] = "ZTSTD::NfsReadWriteLockImpl::AfterWriteLockAcquired";
constexpr char kBeforeUnlock[] = "ZTSTD::NfsReadWriteLockImpl::BeforeUnlock";
constexpr wchar_t kStateFormat[] = L"%hs: nState=%d, nActive=%d, m_pLock='%p'";
constexpr wchar_t kTimeoutFormat[] = L"%hs: STDE_TIMEOUT -- do partial Unlock, nState=%d, nActive=%d, m_pLock='%p'";

// Takes the file lock; a timeout comes back as the error, any other failure goes on up.
ZTSTD::CPointer<ZTERR::Error> LockOrTimeout(ZTSTD::SmartFileLock* pLock, bool bExclusive, long lTimeout) {
    try {
        pLock->Lock(bExclusive, lTimeout);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        if (!ZTERR_IsStdError(pError, ZTSTD_ERR::Timeout))
            ZTERR_RethrowError(pError.Detach());
        return pError;
    }
    // An empty pointer tells the hook that the file is now held.
    return ZTSTD::CPointer<ZTERR::Error>();
}

}  // namespace

ZTSTD::CPointer<ZTSTD::ReadWriteLock> ZTSTD::NfsReadWriteLockImpl::Create(SmartFileLock* pLock) {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, "ZTSTD::NfsReadWriteLockImpl::NfsReadWriteLockImpl", 4);
    return ZTSTD::CPointer<ZTSTD::ReadWriteLock>(new ZTSTD::RcClassImpl<NfsReadWriteLockImpl>(pLock));
}

ZTSTD::NfsReadWriteLockImpl::NfsReadWriteLockImpl(SmartFileLock* pLock) {
    ZTSTD_CHECK_PARAM(pLock);
    pLock->AddRef();
    m_pLock.Attach(pLock);
    ZTSTD_CreateCriticalSection(&m_pReadersCs);
}

ZTSTD::NfsReadWriteLockImpl::~NfsReadWriteLockImpl() {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, "ZTSTD::NfsReadWriteLockImpl::~NfsReadWriteLockImpl", 4);
    // The file lock is not given back here: holders unlock first.
    m_pLock.Release();
    m_pReadersCs.Release();
}

void ZTSTD::NfsReadWriteLockImpl::TraceState(const wchar_t* szwFormat, const char* szFunction) {
    // ActiveCount enters the in-process critical section. UnlockI already holds it when it calls
    // BeforeUnlock, which traces through here, so that section must let its owner enter again.
    ZTSTDTRC::Trace(4, kModule, szwFormat, szFunction, m_pLock->GetExclusiveState(), ActiveCount(),
                    static_cast<void*>(m_pLock.Get()));
}

void ZTSTD::NfsReadWriteLockImpl::StopOnBrokenState(const char* szFunction) {
    // Converts the exception in flight, so this may be called only from inside a catch block.
    ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
    ZTERR_TRACE_CAUGHT(1, pError, kModule, szFunction);
    ZTSTD_FatalStopFlushTrace();
}

template <class F>
void ZTSTD::NfsReadWriteLockImpl::TracedStep(const char* szFunction, const char* szMode, F&& fn) {
    ZTSTDTRC::Trace(4, kModule, L"%hs: BEGIN %hs nState=%d, nActive=%d, m_pLock='%p'", szFunction, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
    try {
        fn();
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, kModule, szFunction);
        ZTSTDTRC::Trace(4, kModule, L"%hs: END %hs FAILED nState=%d, nActive=%d, m_pLock='%p'", szFunction, szMode,
                        m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
        ZTERR_RethrowError(pError);
        throw;
    }
    ZTSTDTRC::Trace(4, kModule, L"%hs: END %hs nState=%d, nActive=%d, m_pLock='%p'", szFunction, szMode,
                    m_pLock->GetExclusiveState(), ActiveCount(), static_cast<void*>(m_pLock.Get()));
}

void ZTSTD::NfsReadWriteLockImpl::Lock(bool bExclusive, long lTimeout) {
    const char* szMode = bExclusive ? "EXCLUSIVE" : "SHARED";
    // The same lTimeout is used twice, for the turn in the process and then for the file. With
    // 1000, a caller may spend nearly 1000 on the first and still have the full 1000 for the
    // second.
    TracedStep(kLock, szMode, [&] { ReadWriteLockT::Lock(bExclusive, lTimeout); });
}

void ZTSTD::NfsReadWriteLockImpl::Unlock() {
    // Read before UnlockI changes the count: -1 is a writer, while 2 means two readers and is
    // traced as SHARED.
    const char* szMode = ActiveCount() == -1 ? "EXCLUSIVE" : "SHARED";
    TracedStep(kUnlock, szMode, [&] { UnlockI(false); });
}

void ZTSTD::NfsReadWriteLockImpl::AfterReadLockAcquired(long lTimeout) {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kAfterRead, 4);
    ZTSTD::CPointer<ZTERR::Error> pTimeout;
    try {
        TraceState(kStateFormat, kAfterRead);
        const long nState = m_pLock->GetExclusiveState();
        ZTSTD_ASSERT_TEXT(-1 == nState || 0 == nState, "-1 == nState || 0 == nState");
        // Readers arriving while the first one opens the file wait here, so
        // none goes on before the file is held.
        ZTSTD::AutoCriticalSection acs(m_pReadersCs);
        ZTSTD_ASSERT_TEXT(-2 != m_cntLock.load(), "-2 != m_cntLock.load()");
        long nExpected = 0;
        // Only the reader that turns 0 into 1 opens the file. With three readers the count stays
        // 1, not 3: the later two find 1 and go on under the same file hold.
        if (m_cntLock.compare_exchange_strong(nExpected, 1)) {
            pTimeout = LockOrTimeout(m_pLock.Get(), false, lTimeout);
            if (pTimeout) {
                TraceState(kTimeoutFormat, kAfterRead);
                // With two readers counted in, a time-out of the first sets this to 0 and lowers
                // nActive from 2 to 1. The second, waiting for m_pReadersCs, then finds 0 and
                // tries the file itself. UnlockI(true) leaves out BeforeUnlock, as there is no
                // file hold to give back.
                m_cntLock = 0;
                UnlockI(true);
            }
        }
    } catch (...) {
        StopOnBrokenState(kAfterRead);
    }
    // Raised outside the try: inside it, the catch would take an ordinary time-out for a broken
    // state and stop the process.
    if (pTimeout) {
        measure.EndWithError(pTimeout);
        ZTERR_RethrowError(pTimeout.Detach());
    }
}

void ZTSTD::NfsReadWriteLockImpl::AfterWriteLockAcquired(long lTimeout) {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kAfterWrite, 4);
    ZTSTD::CPointer<ZTERR::Error> pTimeout;
    try {
        TraceState(kStateFormat, kAfterWrite);
        ZTSTD_ASSERT_TEXT(-1 == m_pLock->GetExclusiveState(), "-1 == nState");
        for (;;) {
            ZTSTD_ASSERT_TEXT(-2 != m_cntLock.load(), "-2 != m_cntLock.load()");
            long nExpected = 0;
            // The writer claims the file only from 0; while the count is anything else it yields
            // its time slice and tries again. This loop does not look at lTimeout.
            if (m_cntLock.compare_exchange_strong(nExpected, -1))
                break;
            TraceState(L"%hs: EXTRA ITERATION IS NEEDED nState=%d, nActive=%d, m_pLock='%p'", kAfterWrite);
            SwitchToThread();
        }
        pTimeout = LockOrTimeout(m_pLock.Get(), true, lTimeout);
        if (pTimeout) {
            TraceState(kTimeoutFormat, kAfterWrite);
            // Back to 0 before the hold is handed on: a reader given the lock
            // must find the file lock free to take, or it would go on without it.
            m_cntLock = 0;
            UnlockI(true);
            AfterTimeoutUnlock();
        }
    } catch (...) {
        StopOnBrokenState(kAfterWrite);
    }
    if (pTimeout) {
        measure.EndWithError(pTimeout);
        ZTERR_RethrowError(pTimeout.Detach());
    }
}

void ZTSTD::NfsReadWriteLockImpl::BeforeUnlock() {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kBeforeUnlock, 4);
    try {
        TraceState(kStateFormat, kBeforeUnlock);
        // Two variables are needed, since a failed exchange overwrites its expected value with the
        // count it found. If the count is 0, both exchanges fail and there is nothing to release.
        long nShared = 1;
        long nExclusive = -1;
        if (m_cntLock.compare_exchange_strong(nShared, -2) || m_cntLock.compare_exchange_strong(nExclusive, -2)) {
            // nActive already shows the next holders here: a writer leaving to three waiting
            // readers traces 3, although the file is still held exclusively.
            TraceState(kStateFormat, kBeforeUnlock);
            ZTSTD_ASSERT_TEXT(-1 != m_pLock->GetExclusiveState(), "-1 != nState");
            m_pLock->Unlock();
            // Set after the file is free, and UnlockI posts to the waiters only after this hook
            // returns, so they find 0 and take the file anew.
            m_cntLock = 0;
        }
    } catch (...) {
        StopOnBrokenState(kBeforeUnlock);
    }
}
