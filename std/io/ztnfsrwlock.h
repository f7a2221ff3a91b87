// The read/write lock of one lock file in one process: its hooks take the
// smart file lock shared when the first reader gets in, exclusive when a
// writer gets in, and give it back whenever the last holder leaves, also when
// the lock is handed straight on; the new holders take it again.
#pragma once

#include <atomic>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/io/ztrwlockt.h"
#include "std/io/ztsmartlock.h"

namespace ZTSTD {

class NfsReadWriteLockImpl : public ReadWriteLockT<NfsReadWriteLockImpl> {
public:
    // pLock must not be null ("pLock"); the lock keeps a reference.
    static CPointer<ReadWriteLock> Create(SmartFileLock* pLock);

    explicit NfsReadWriteLockImpl(SmartFileLock* pLock);

    void Lock(bool bExclusive, long lTimeout) override;
    void Unlock() override;

    // The hooks of the in-process lock.
    void AfterReadLockAcquired(long lTimeout);
    void AfterWriteLockAcquired(long lTimeout);
    void BeforeUnlock();

    // The file lock as this object holds it: 0 not held, 1 shared, -1
    // exclusive, -2 being released.
    long GetFileLockCount() const { return m_cntLock.load(); }

protected:
    ~NfsReadWriteLockImpl() override;

    // Runs right after a writer whose file lock timed out has given its
    // in-process hold back; tests widen the window there.
    virtual void AfterTimeoutUnlock() {}

private:
    // The hooks cannot leave the in-process and the file state apart: any
    // error but a time-out of the file lock stops the process.
    [[noreturn]] static void StopOnBrokenState(const char* szFunction);
    void TraceState(const wchar_t* szwFormat, const char* szFunction);
    // Runs fn between BEGIN and END trace lines; a failure is traced and raised again.
    template <class F>
    void TracedStep(const char* szFunction, const char* szMode, F&& fn);

    CPointer<SmartFileLock> m_pLock;
    CPointer<CriticalSection> m_pReadersCs;  // readers' taking of the file lock
    std::atomic<long> m_cntLock{0};
};

}  // namespace ZTSTD
