// Several processes may append to one trace file. The C run-time's append
// is a seek to the end and a write, so two writers can land on the same
// offset and one line is lost. Every write is therefore made under an
// exclusive lock on one byte far past any real end, and a direct write first
// moves to the end under that lock.
#pragma once

#include <windows.h>

#include <cstdio>

namespace ZTSTDTRC {

class AppendLock {
public:
    explicit AppendLock(FILE* pFile);
    ~AppendLock();
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;
    // A close releases the lock with the handle.
    void Forget() { m_bLocked = false; }

private:
    HANDLE m_hFile = nullptr;
    bool m_bLocked = false;
};

}  // namespace ZTSTDTRC
