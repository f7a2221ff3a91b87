// Several processes may append to one trace file. The C run-time's append
// is a seek to the end and a write, so two writers can land on the same
// offset; an exclusive lock on one byte far past any real end, held around
// each write, keeps every line.
#pragma once

#include <windows.h>
#include <io.h>

#include <cstdio>

namespace ZTSTDTRC {

class AppendLock {
public:
    explicit AppendLock(FILE* pFile) {
        if (!pFile)
            return;
        const intptr_t h = _get_osfhandle(_fileno(pFile));
        if (h == -1)
            return;
        m_hFile = reinterpret_cast<HANDLE>(h);
        OVERLAPPED ov = MakeRange();
        m_bLocked = LockFileEx(m_hFile, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov) != FALSE;
    }
    ~AppendLock() {
        if (m_bLocked) {
            OVERLAPPED ov = MakeRange();
            UnlockFileEx(m_hFile, 0, 1, 0, &ov);
        }
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

    // A close releases the lock with the handle.
    void Forget() { m_bLocked = false; }

private:
    static OVERLAPPED MakeRange() {
        OVERLAPPED ov{};
        ov.Offset = 0xFFFFFFF0u;
        ov.OffsetHigh = 0x7FFFFFFFu;
        return ov;
    }

    HANDLE m_hFile = nullptr;
    bool m_bLocked = false;
};

}  // namespace ZTSTDTRC
