/*
 * Locks a file by keeping it open: the share mode of the handle keeps other openers out, in this
 * process or another, and closing the handle gives the lock back. Lock opens the file through
 * LockInternal and CreateFileNonCached, which retries while someone else is in the way, and then
 * records the mode in m_nExclusiveState: -1 not held, 0 shared, 1 exclusive. Lock and Unlock run
 * under a critical section found by the path, so objects for the same path share it. An object
 * holds one lock at a time and must be unlocked before it is locked again.
 */
#include "std/io/ztsmartlockimp.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/io/ztioretry.h"
#include "std/thr/ztlockbyname.h"
#include "std/time/ztdbgtime.h"
#include "std/time/zttickcount.h"

namespace {

constexpr wchar_t kModule[] = L"ZTNFSLOCK";
constexpr DWORD kNonCached = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING;  // 0xA0000000

// Every spelling of a path with either separator names one section.
std::wstring CritSecNameOf(std::wstring wstrPath) {
    std::replace(wstrPath.begin(), wstrPath.end(), L'\\', L'/');
    return wstrPath;
}

}  // namespace

ZTSTD::SmartFileLockImp::SmartFileLockImp(const wchar_t* szwName) {
    if (!szwName || !*szwName)
        ZTSTD_THROW_BAD_PARAM("szwName");
    m_wstrName = szwName;
    // Only the section's name is normalised, so a\b and a/b both give a/b; the file is opened with
    // the path as it was passed in.
    ZTSTD_GetCritSecByName(&m_pCs, CritSecNameOf(m_wstrName).c_str());
    ZTSTD_ASSERT_TEXT(!!m_pCs, "!!m_pCs");
}

ZTSTD::SmartFileLockImp::~SmartFileLockImp() {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, "ZTSTD::SmartFileLockImp::~SmartFileLockImp", 4);
    CloseFileDescriptor();
    m_pCs.Release();
}

bool ZTSTD::SmartFileLockImp::QueryInterface(const char* szInterface, void** ppObject) {
    SmartFileLock* pFirst = this;
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, pFirst, {{"ZTSTD::SmartFileLock", pFirst}});
}

void ZTSTD::SmartFileLockImp::Lock(bool bExclusive, long lTimeout) {
    static constexpr char kName[] = "ZTSTD::SmartFileLockImp::Lock";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    // Held over every retry of the open: other threads on this path wait here.
    ZTSTD::AutoCriticalSection acs(m_pCs);
    // Checked before the try, because the catch below closes the handle and would drop a hold that
    // is already there.
    ZTSTD_ASSERT_TEXT(-1 == m_nExclusiveState, "-1 == m_nExclusiveState");
    try {
        LockInternal(bExclusive, lTimeout);
        // Set only once the file is open. The state is atomic because GetExclusiveState reads it
        // without the critical section.
        m_nExclusiveState.exchange(bExclusive ? 1 : 0);
    } catch (...) {
        ZTERR::Error* pError = ZTSTD_TRACE_CAUGHT_TWICE(1, kModule, kName);
        CloseFileDescriptor();
        m_nExclusiveState.exchange(-1);
        measure.EndWithError(pError);
        ZTERR_RethrowError(pError);
        throw;
    }
}

void ZTSTD::SmartFileLockImp::LockInternal(bool bExclusive, long lTimeout) {
    static constexpr char kName[] = "ZTSTD::SmartFileLockImp::LockInternal";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    try {
        CreateFileNonCached(m_wstrName, !bExclusive, m_hFile, lTimeout);
    }
    ZTSTD_CATCH_TRACE_TWICE_RETHROW(1, kModule, kName)
}

void ZTSTD::SmartFileLockImp::CreateFileNonCached(const std::wstring& wstrPath, bool bShared,
                                                  UniqueHandleFailFast& hResultFile, long lTimeout) {
    static constexpr char kName[] = "ZTSTD::SmartFileLockImp::CreateFileNonCached";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    UniqueHandleFailFast hFile;
    try {
        // -1 means no time limit, so the clock is not needed then.
        const uint32_t nStart = lTimeout != -1 ? ZTSTD_GetTickCount32() : 0;
        // Shared openers also ask for GENERIC_WRITE, so they can be in together only because each
        // allows FILE_SHARE_WRITE. With 0 an exclusive open fails while anyone has the file open,
        // and keeps later ones out.
        const DWORD dwShare = bShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
        // An exclusive holder also empties the file.
        const DWORD dwCreation = bShared ? OPEN_ALWAYS : CREATE_ALWAYS;
        for (unsigned i = 0;; ++i) {
            const HANDLE hOpened =
                CreateFileW(wstrPath.c_str(), GENERIC_WRITE, dwShare, nullptr, dwCreation, kNonCached, nullptr);
            if (hOpened != INVALID_HANDLE_VALUE) {
                hFile.Reset(hOpened);
                ZTSTD_ASSERT_TEXT(!!hFile, "!!hFile");
                // The caller's handle must be empty, or the move would replace a file that is
                // still held.
                ZTSTD_ASSERT_TEXT(!hResultFile, "!hResultFile");
                hResultFile = std::move(hFile);
                return;
            }
            const DWORD dwError = GetLastError();
            // These two errors can mean that another holder is in the way, so they are worth a
            // retry; others, such as a missing folder, are raised at once.
            if (dwError != ERROR_ACCESS_DENIED && dwError != ERROR_SHARING_VIOLATION)
                ZTSTD_THROW_WIN32(dwError);
            if (ZTSTD_IO::IsIoSuspended())
                ZTSTD_THROW_INIT_IN_PROGRESS();
            // Tested after a failed open, so at least one attempt is made: with lTimeout 0 the
            // first refusal already raises Timeout.
            if (lTimeout != -1 && ZTSTD_IO::TicksSince(nStart) >= static_cast<uint32_t>(lTimeout))
                ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::Timeout, nullptr);
            // The argument grows with the attempts, 0, 1, 2 and so on, and stays at 9 from the
            // tenth failure on.
            ZTSTD_IO::RandomPause(std::min(i, 9u));
        }
    } catch (...) {
        ZTERR::Error* pError = ZTSTD_TRACE_CAUGHT_TWICE(1, kModule, kName);
        hFile.Reset();
        measure.EndWithError(pError);
        ZTERR_RethrowError(pError);
        throw;
    }
}

void ZTSTD::SmartFileLockImp::Unlock() {
    static constexpr char kName[] = "ZTSTD::SmartFileLockImp::Unlock";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 4);
    try {
        ZTSTD::AutoCriticalSection acs(m_pCs);
        // Unlocking a lock that is not held does nothing. Otherwise the file is closed first, so
        // whoever reads -1 after that finds the handle already gone.
        if (m_nExclusiveState != -1) {
            CloseFileDescriptor();
            m_nExclusiveState.exchange(-1);
        }
    }
    ZTSTD_CATCH_TRACE_TWICE_RETHROW(1, kModule, kName)
}

void ZTSTD::SmartFileLockImp::CloseFileDescriptor() {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, "ZTSTD::SmartFileLockImp::CloseFileDescriptor", 4);
    // A handle that cannot be closed is a broken one: the owner stops the process.
    m_hFile.Reset();
}

void ZTSTD_CreateSmartFileLock(const std::wstring& wstrSemaphoreLockFile, ZTSTD::SmartFileLock** ppSmartFileLock) {
    if (wstrSemaphoreLockFile.empty())
        ZTSTD_THROW_BAD_PARAM("wstrSemaphoreLockFile");
    ZTSTD_CHECK_OUT_PARAM(ppSmartFileLock);
    // pLock owns the new object until CopyTo has given the caller a reference, so it is not leaked
    // if something throws in between.
    ZTSTD::CPointer<ZTSTD::SmartFileLock> pLock(new ZTSTD::RC<ZTSTD::SmartFileLockImp>(wstrSemaphoreLockFile.c_str()));
    pLock.CopyTo(ppSmartFileLock);
}
