#include "std/trc/tracefilelock.h"

#include <io.h>

namespace ZTSTDTRC {

namespace {

OVERLAPPED LockRange() {
    OVERLAPPED ov{};
    ov.Offset = 0xFFFFFFF0u;
    ov.OffsetHigh = 0x7FFFFFFFu;
    return ov;
}

HANDLE OsHandle(FILE* pFile) {
    const intptr_t h = pFile ? _get_osfhandle(_fileno(pFile)) : -1;
    return h == -1 ? nullptr : reinterpret_cast<HANDLE>(h);
}

}  // namespace

AppendLock::AppendLock(FILE* pFile) : m_hFile(OsHandle(pFile)) {
    if (!m_hFile)
        return;
    OVERLAPPED ov = LockRange();
    // A file system without byte-range locks still gets the line, unguarded.
    m_bLocked = LockFileEx(m_hFile, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov) != FALSE;
}

AppendLock::~AppendLock() {
    if (m_bLocked) {
        OVERLAPPED ov = LockRange();
        UnlockFileEx(m_hFile, 0, 1, 0, &ov);
    }
}

}  // namespace ZTSTDTRC
