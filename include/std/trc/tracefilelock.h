// Several processes may append to one trace file. The C run-time's append
// is a seek to the end and a write, so two writers can land on the same
// offset and one line is lost. Every write is therefore made under an
// exclusive lock on one byte far past any real end (the write lock), and the
// first write under a newly taken lock moves to the end.
//
// Taking and giving up that lock is a kernel round trip each, which costs
// more than the line. So the tracer keeps the lock across a burst of lines
// (BurstAppendLock): it gives it up once the writer has been idle for
// kIdleReleaseMs (a thread of its own does that, under the tracer's lock), or
// as soon as it sees another writer waiting. A waiter says so by a shared lock
// on a second far byte (the waiting byte) for as long as it waits for the
// write lock; the holder looks at that byte once per idle bound. A writer that
// gave the lock up to a waiter lets every writer then waiting go first. The
// system drops the locks of a process that dies, so a killed holder frees the
// file for the others.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "std/trc/tracelock.h"

namespace ZTSTDTRC {

class BurstAppendLock {
public:
    static constexpr unsigned kIdleReleaseMs = 2;

    // ownerLock: the tracer's lock, held around every call but the destructor.
    explicit BurstAppendLock(ZTSTD::TraceCriticalSection& ownerLock);
    ~BurstAppendLock();
    BurstAppendLock(const BurstAppendLock&) = delete;
    BurstAppendLock& operator=(const BurstAppendLock&) = delete;

    // Holds the write lock of the stream on return, the handle at the end of
    // the file. True when the file system has no byte-range locks: a direct
    // write must then move to the end itself, unguarded.
    bool Hold(FILE* pFile);
    // After each write under the hold.
    void Written();
    void Release();
    // The stream is closing: its locks go with its handle.
    void Forget();
    bool IsFor(const FILE* pFile) const { return pFile && pFile == m_pStream; }

private:
    void ReleaseWhenIdle();
    void Arm();
    bool WaiterPresent();

    ZTSTD::TraceCriticalSection& m_ownerLock;
    FILE* m_pStream = nullptr;
    HANDLE m_hFile = nullptr;
    bool m_bHeld = false;
    bool m_bHandedOver = false;
    bool m_bNoThread = false;
    int64_t m_nLastUse = 0;
    int64_t m_nLastProbe = 0;

    // The idle release thread's state, under m_mutex (taken after the owner lock).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bArmed = false;
    bool m_bStop = false;
    std::thread m_thread;
};

// The write lock for the length of one operation. With a burst lock that is
// bound to (or free for) this stream, the burst lock serves instead.
class AppendLock {
public:
    AppendLock(FILE* pFile, BurstAppendLock* pBurst = nullptr);
    ~AppendLock();
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;
    // True when a direct write must first move to the end.
    bool MustSeek() const { return m_bMustSeek; }
    // A close releases the lock with the handle.
    void Forget();

private:
    BurstAppendLock* m_pBurst = nullptr;
    HANDLE m_hFile = nullptr;
    bool m_bLocked = false;
    bool m_bMustSeek = true;
};

}  // namespace ZTSTDTRC
