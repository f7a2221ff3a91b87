#include "std/trc/tracefilelock.h"

#include <io.h>

#include <chrono>

namespace ZTSTDTRC {

namespace {

// The write lock and the waiting byte, one byte each, far past any real end.
constexpr DWORD kWriteLockOffset = 0xFFFFFFF0u;
constexpr DWORD kWaitingOffset = 0xFFFFFFF1u;
constexpr DWORD kRangeHigh = 0x7FFFFFFFu;

bool LockByte(HANDLE hFile, DWORD dwOffset, DWORD dwFlags) {
    OVERLAPPED ov{};
    ov.Offset = dwOffset;
    ov.OffsetHigh = kRangeHigh;
    return LockFileEx(hFile, dwFlags, 0, 1, 0, &ov) != FALSE;
}

void UnlockByte(HANDLE hFile, DWORD dwOffset) {
    OVERLAPPED ov{};
    ov.Offset = dwOffset;
    ov.OffsetHigh = kRangeHigh;
    UnlockFileEx(hFile, 0, 1, 0, &ov);  // a lock that is gone needs no release
}

// Takes the write lock, waiting as long as it takes; false when the file
// system has no byte-range locks (the line then goes out unguarded).
bool TakeWriteLock(HANDLE hFile) {
    if (LockByte(hFile, kWriteLockOffset, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
        return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION)
        return false;
    // Held by another writer: wait, and let it see that someone waits.
    const bool bAnnounced = LockByte(hFile, kWaitingOffset, 0);
    const bool bLocked = LockByte(hFile, kWriteLockOffset, LOCKFILE_EXCLUSIVE_LOCK);
    if (bAnnounced)
        UnlockByte(hFile, kWaitingOffset);
    return bLocked;
}

HANDLE OsHandle(FILE* pFile) {
    const intptr_t h = pFile ? _get_osfhandle(_fileno(pFile)) : -1;
    return h == -1 ? nullptr : reinterpret_cast<HANDLE>(h);
}

int64_t NowTicks() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

int64_t IdleTicks() {
    static const int64_t s_nTicks = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart * BurstAppendLock::kIdleReleaseMs / 1000;
    }();
    return s_nTicks;
}

}  // namespace

BurstAppendLock::BurstAppendLock(ZTSTD::TraceCriticalSection& ownerLock) : m_ownerLock(ownerLock) {}

BurstAppendLock::~BurstAppendLock() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool BurstAppendLock::Hold(FILE* pFile) {
    if (pFile != m_pStream) {
        Release();
        m_pStream = pFile;
        m_hFile = OsHandle(pFile);
    }
    if (m_bHeld || !m_hFile)
        return !m_bHeld;
    if (m_bHandedOver) {
        // The exclusive hold of the waiting byte comes once those who waited
        // when this writer gave the lock up have had their turn.
        m_bHandedOver = false;
        if (LockByte(m_hFile, kWaitingOffset, LOCKFILE_EXCLUSIVE_LOCK))
            UnlockByte(m_hFile, kWaitingOffset);
    }
    if (!TakeWriteLock(m_hFile))
        return true;
    // Others may have appended while this writer did not hold the lock.
    LARGE_INTEGER zero{};
    SetFilePointerEx(m_hFile, zero, nullptr, FILE_END);
    m_bHeld = true;
    m_nLastUse = m_nLastProbe = NowTicks();
    Arm();
    return false;
}

void BurstAppendLock::Written() {
    if (!m_bHeld)
        return;
    if (m_bNoThread) {
        Release();  // nobody would give it up for an idle writer
        return;
    }
    m_nLastUse = NowTicks();
    if (m_nLastUse - m_nLastProbe < IdleTicks())
        return;
    m_nLastProbe = m_nLastUse;
    if (WaiterPresent()) {
        Release();
        m_bHandedOver = true;
    }
}

void BurstAppendLock::Release() {
    if (!m_bHeld)
        return;
    m_bHeld = false;
    UnlockByte(m_hFile, kWriteLockOffset);
}

void BurstAppendLock::Forget() {
    m_bHeld = false;
    m_bHandedOver = false;
    m_pStream = nullptr;
    m_hFile = nullptr;
}

bool BurstAppendLock::WaiterPresent() {
    if (!LockByte(m_hFile, kWaitingOffset, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
        return GetLastError() == ERROR_LOCK_VIOLATION;
    UnlockByte(m_hFile, kWaitingOffset);
    return false;
}

void BurstAppendLock::Arm() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_thread.joinable() && !m_bNoThread) {
            try {
                m_thread = std::thread([this] { ReleaseWhenIdle(); });
            } catch (...) {
                m_bNoThread = true;  // each line then takes and gives up the lock
                return;
            }
        }
        m_bArmed = true;
    }
    m_wake.notify_one();
}

void BurstAppendLock::ReleaseWhenIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto wait = std::chrono::milliseconds(kIdleReleaseMs);
    while (!m_bStop) {
        if (!m_bArmed) {
            m_wake.wait(lock);
            wait = std::chrono::milliseconds(kIdleReleaseMs);
            continue;
        }
        m_wake.wait_for(lock, wait);
        if (m_bStop)
            break;
        lock.unlock();
        {
            ZTSTD::TraceCriticalSection::Guard owner(m_ownerLock);
            bool bHeld = m_bHeld;
            if (bHeld) {
                const int64_t nLeft = m_nLastUse + IdleTicks() - NowTicks();
                if (nLeft <= 0) {
                    Release();
                    bHeld = false;
                } else {
                    wait = std::chrono::milliseconds(nLeft * kIdleReleaseMs / IdleTicks() + 1);
                }
            }
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bArmed = bHeld;
        }
        lock.lock();
    }
}

AppendLock::AppendLock(FILE* pFile, BurstAppendLock* pBurst) : m_pBurst(pBurst) {
    if (m_pBurst) {
        m_bMustSeek = m_pBurst->Hold(pFile);
        return;
    }
    m_hFile = OsHandle(pFile);
    m_bLocked = m_hFile && TakeWriteLock(m_hFile);
}

AppendLock::~AppendLock() {
    if (m_pBurst)
        m_pBurst->Written();
    else if (m_bLocked)
        UnlockByte(m_hFile, kWriteLockOffset);
}

void AppendLock::Forget() {
    if (m_pBurst) {
        m_pBurst->Forget();
        m_pBurst = nullptr;
    }
    m_bLocked = false;
}

}  // namespace ZTSTDTRC
