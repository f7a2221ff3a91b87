// The in-process part of the read/write lock: a writer-preferring
// reader/writer lock over two semaphores, with three hooks that the
// implementation T supplies (AfterReadLockAcquired, AfterWriteLockAcquired,
// BeforeUnlock). A new reader waits while a writer waits, and a release hands
// the lock to one waiting writer before any waiting reader.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/io/ztrwlock.h"
#include "std/thr/ztsemaphore.h"

namespace ZTSTD {

template <class T>
class ReadWriteLockT : public ReadWriteLock {
public:
    // The semaphores (count 0) are made when a thread first has to wait:
    // an uncontended lock never needs them, and each is a kernel object.
    ReadWriteLockT() { ZTSTD_CreateCriticalSection(&m_pCs); }

    bool QueryInterface(const char* szInterface, void** ppObject) override {
        ReadWriteLock* pFirst = this;
        return QueryInterfaceTable(szInterface, ppObject, pFirst, {{"ZTSTD::ReadWriteLock", pFirst}});
    }

    void Lock(bool bExclusive, long lTimeout) override {
        if (bExclusive) {
            WaitTurn(m_nWaitingWriters, m_pWriters, lTimeout, [this] { return m_nActive != 0; }, true);
            static_cast<T*>(this)->AfterWriteLockAcquired(lTimeout);
        } else {
            WaitTurn(m_nWaitingReaders, m_pReaders, lTimeout,
                     [this] { return m_nWaitingWriters > 0 || m_nActive < 0; }, false);
            static_cast<T*>(this)->AfterReadLockAcquired(lTimeout);
        }
    }

    void Unlock() override { UnlockI(false); }

    long GetState() override {
        const long nActive = ActiveCount();
        return nActive < 0 ? 1 : (nActive > 0 ? 0 : -1);
    }

    // nActive of the traces: n > 0 readers, -1 one writer, 0 free.
    long ActiveCount() {
        AutoCriticalSection acs(m_pCs);
        return m_nActive;
    }

protected:
    ~ReadWriteLockT() override = default;

    void UnlockI(bool bSkipBeforeUnlock) {
        CPointer<Semaphore> pPost;
        long nPosts = 0;
        {
            AutoCriticalSection acs(m_pCs);
            if (m_nActive > 0)
                --m_nActive;
            else if (m_nActive < 0)
                ++m_nActive;
            if (m_nActive == 0) {
                if (m_nWaitingWriters > 0) {
                    m_nActive = -1;
                    --m_nWaitingWriters;
                    pPost = m_pWriters;
                    nPosts = 1;
                } else if (m_nWaitingReaders > 0) {
                    m_nActive = m_nWaitingReaders;
                    m_nWaitingReaders = 0;
                    pPost = m_pReaders;
                    nPosts = m_nActive;
                }
                if (!bSkipBeforeUnlock)
                    static_cast<T*>(this)->BeforeUnlock();
            }
        }
        for (long i = 0; i < nPosts; ++i)
            pPost->Post();
    }

private:
    // Counts the caller in at once (the writer, or one more reader) unless
    // bMustWait says otherwise; then waits for a release, which counts it in
    // before posting. A time-out raises 1197.
    template <class F>
    void WaitTurn(long& nWaiting, CPointer<Semaphore>& pSemMember, long lTimeout, F bMustWait, bool bWriter) {
        CPointer<Semaphore> pSem;
        {
            AutoCriticalSection acs(m_pCs);
            if (!bMustWait()) {
                m_nActive = bWriter ? -1 : m_nActive + 1;
                return;
            }
            if (!pSemMember)
                ZTSTD_CreateSemaphore(&pSemMember, 0);
            pSem = pSemMember;
            ++nWaiting;
        }
        if (pSem->Wait(lTimeout))
            return;
        {
            AutoCriticalSection acs(m_pCs);
            // A release that came as the wait ran out has already counted
            // this waiter among the holders and posts its unit: take it and
            // hold the lock, else the count would never return to 0.
            if (nWaiting > 0) {
                --nWaiting;
                ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::Timeout, nullptr);
            }
        }
        pSem->Wait(-1);
    }

    CPointer<CriticalSection> m_pCs;
    CPointer<Semaphore> m_pReaders;
    CPointer<Semaphore> m_pWriters;
    long m_nWaitingReaders = 0;
    long m_nWaitingWriters = 0;
    long m_nActive = 0;
};

}  // namespace ZTSTD
