/*
 * Implements a lock between processes by keeping a file open: the share mode of the handle is the
 * lock, and the file system arbitrates. Enter, Enter2 and EnterForDelete all run through EnterI,
 * which retries the open until it succeeds, times out or meets an error that waiting cannot cure,
 * then stores handle and mode. Leave takes both back, closes the handle and tries to delete the
 * file. EnterI and Leave change handle and mode together under one critical section, and an object
 * holds one lock at a time.
 */
#include "std/io/ztio/ztfilesemimpl.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <cstdint>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/conv/ztutf8.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/io/ztioretry.h"
#include "std/io/ztseqwrite.h"
#include "std/time/ztdbgtime.h"
#include "std/time/zttickcount.h"
#include "std/trc/trace.h"

namespace {

constexpr char kEnterI[] = "ZTSTD::CFileSemaphoreNoReadLock::EnterI";
constexpr char kSave[] = "ZTSTD::CFileSemaphoreNoReadLock::SaveMirroredPathToFile";

// The section comes from a global getter, not from the object, so it is held just while the state
// is read or changed, never across the open, the pause or the delete.
ZTSTD::CPointer<ZTSTD::CriticalSection> StateLock() {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_GetGlobalCS2(&pLock);
    return pLock;
}

}  // namespace

// The path to lock is worked out once and kept, so Enter and Leave agree on it. An empty name
// throws here, and a mirrored one may create its folder on disk.
ZTSTD::CFileSemaphoreNoReadLock::CFileSemaphoreNoReadLock(const std::wstring& wstrName, bool bNeverMirror)
    : m_wstrName(wstrName), m_mirror(ZTSTD_IO::FileSemMirrorPath(wstrName.c_str(), bNeverMirror)) {}

ZTSTD::CFileSemaphoreNoReadLock::~CFileSemaphoreNoReadLock() {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD::CFileSemaphoreNoReadLock::~CFileSemaphoreNoReadLock", 5);
    // The handle closes with its owner; the lock file stays: a holder leaves first.
    m_hFile.Reset();
}

bool ZTSTD::CFileSemaphoreNoReadLock::QueryInterface(const char* szInterface, void** ppObject) {
    // Each base has its own address within the object, so the casts happen here, before the
    // pointer is reduced to void*.
    FileSemaphoreNoReadLock* pFirst = this;
    FileSemaphoreNoReadLock2* pSecond = this;
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, pFirst,
                                      {{"FileSemaphoreNoReadLock", pFirst}, {"FileSemaphoreNoReadLock2", pSecond}});
}

void ZTSTD::CFileSemaphoreNoReadLock::Enter(bool bShared, long lTimeout) { EnterI(bShared, lTimeout, false); }

void ZTSTD::CFileSemaphoreNoReadLock::Enter2(bool bShared, long lTimeout, bool bFailIfSuspended) {
    EnterI(bShared, lTimeout, bFailIfSuspended);
}

void ZTSTD::CFileSemaphoreNoReadLock::EnterForDelete(long lTimeout) {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD::CFileSemaphoreNoReadLock::EnterForDelete", 5);
    Enter(false, lTimeout);
}

long ZTSTD::CFileSemaphoreNoReadLock::GetLockMode() {
    ZTSTD::AutoCriticalSection acs(StateLock());
    return m_nReadOnly;
}

// The caller must hold StateLock. A second Enter on the same object before Leave trips these
// assertions: the lock is not recursive.
void ZTSTD::CFileSemaphoreNoReadLock::CheckNotHeld() const {
    ZTSTD_ASSERT_TEXT(!m_hFile, "!m_hFile");
    ZTSTD_ASSERT_TEXT(-1 == m_nReadOnly, "-1 == m_nReadOnly");
}

void ZTSTD::CFileSemaphoreNoReadLock::EnterI(bool bShared, long lTimeout, bool bFailIfSuspended) {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", kEnterI, 5);
    const wchar_t* szwPath = m_mirror.wstrPath.c_str();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%ls lock('%ls' -> {'%ls', %u}) -- bReadOnly:%u, lTimeout:%u",
                    bShared ? L"Shared" : L"Exclusive", m_wstrName.c_str(), szwPath,
                    static_cast<unsigned>(m_mirror.bMirrored), static_cast<unsigned>(bShared),
                    static_cast<unsigned>(lTimeout));
    try {
        {
            ZTSTD::AutoCriticalSection acs(StateLock());
            CheckNotHeld();
        }
        const uint32_t nStart = ZTSTD_GetTickCount32();
        // Readers share reading and so coexist. A writer shares nothing: it is refused while a
        // reader or writer has the file open, and its own handle then keeps others out.
        const DWORD dwAccess = bShared ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        const DWORD dwShare = bShared ? FILE_SHARE_READ : 0;
        bool bDenialProbed = false;
        for (size_t i = 0;; ++i) {
            UniqueLockFile hFile;
            const HANDLE hOpened =
                CreateFileW(szwPath, dwAccess, dwShare, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
            if (hOpened != INVALID_HANDLE_VALUE) {
                hFile.Reset(hOpened);
                // On failure the handle closes with its owner and is not kept.
                if (m_mirror.bMirrored && !bShared)
                    SaveMirroredPathToFile(hFile.Get());
                // Checked again because the section was free during the open: two threads entering
                // shared through one object can both get a handle, and only one can be stored.
                ZTSTD::AutoCriticalSection acs(StateLock());
                CheckNotHeld();
                m_hFile = std::move(hFile);
                m_nReadOnly = bShared ? 1 : 0;
                return;
            }
            const DWORD dwError = GetLastError();
            // These two errors can pass by themselves: a sharing violation means another holder,
            // and a denial can come from a file whose deletion is still pending. Others end the
            // wait at once.
            if (dwError != ERROR_ACCESS_DENIED && dwError != ERROR_SHARING_VIOLATION)
                ZTSTD_THROW_WIN32(dwError);
            ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: error 0x%X for '%ls', i=%zd", kEnterI,
                            static_cast<unsigned>(dwError), szwPath, i);
            // The probe throws when the denial is permanent, which saves waiting out the timeout.
            // It touches the disk, so it runs once per call and not on each attempt.
            if (dwError == ERROR_ACCESS_DENIED && !bDenialProbed) {
                bDenialProbed = true;
                // The lock file is opened as a file: a folder of that name is
                // denied on every attempt.
                ZTSTD_IO::Win32_Fix_ERROR_ACCESS_DENIED(m_mirror.wstrPath, false, true);
            }
            // Tested after the attempt, so a timeout of 0 still tries once, and -1 never expires.
            // With lTimeout 500 and a start at tick 1000, a failure at 1480 pauses and tries
            // again, while one at 1500 throws.
            if (lTimeout == 0 || (lTimeout != -1 && ZTSTD_IO::TicksSince(nStart) >= static_cast<uint32_t>(lTimeout)))
                ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::Timeout, nullptr);
            // Reached only after a failed attempt, so a free lock is still granted while I/O is
            // suspended.
            if (bFailIfSuspended && ZTSTD_IO::IsIoSuspended())
                ZTSTD_THROW_INIT_IN_PROGRESS();
            // The pause argument runs from 0 to 9 over the first ten failures and then stays at 9.
            ZTSTD_IO::RandomPause(static_cast<unsigned>(std::min<size_t>(i, 9)));
        }
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", kEnterI);
        ZTERR_TRACE_CAUGHT(4, pError, L"ZTSTD", kEnterI);
        ZTSTD_SetIoErrorLocalization(pError, 2, szwPath);
        measure.EndWithError(pError);
        ZTERR_RethrowError(pError);
        throw;
    }
}

// A mirrored lock file is named by a digest, which does not reveal the path it stands for, so the
// exclusive holder writes the original name into it. A shared handle lacks the write access this
// needs.
void ZTSTD::CFileSemaphoreNoReadLock::SaveMirroredPathToFile(HANDLE hFile) {
    ZTSTD_CHECK_PARAM(hFile);
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: wstrMirroredFile=%ls", kSave, m_mirror.wstrPath.c_str());
    try {
        LONG nHigh = 0;
        // INVALID_SET_FILE_POINTER can also be a valid low half when a high part is passed, so the
        // last error decides.
        if (SetFilePointer(hFile, 0, &nHigh, FILE_BEGIN) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
        const std::string strText(ZTSTD_Utf8FromWide(m_wstrName.c_str()).Get());
        boost::crc_32_type crc;
        crc.process_bytes(strText.data(), strText.size());
        const uint32_t nCrc = crc.checksum();
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: Saving lock path '%ls', string length=%d, crc32=%d", kSave,
                        m_wstrName.c_str(), static_cast<int>(strText.size()), static_cast<int>(nCrc));
        ZTSTD::StackRcClassImpl<ZTSTD::Win32_SeqWriteSimplestFileStreamImpl> stream(hFile);
        ZTSTD_IO::WriteLockPathRecord(&stream, nCrc, strText);
        // OPEN_ALWAYS keeps old content, and names that normalise to one path share a file. If a
        // 60-byte record replaces an 80-byte one, this cuts off the 20 stale bytes.
        if (!SetEndOfFile(hFile))
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", kSave);
        ZTSTD_SetIoErrorLocalization(pError, 2, m_mirror.wstrPath.c_str());
        ZTERR_RethrowError(pError);
        throw;
    }
}

void ZTSTD::CFileSemaphoreNoReadLock::Leave() {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD::CFileSemaphoreNoReadLock::Leave", 5);
    // The state moves into locals so that closing and deleting run outside the critical section.
    // The close must precede the delete, because our own handle does not share deletion and would
    // block it.
    UniqueLockFile hFile;
    long nMode = -1;
    {
        ZTSTD::AutoCriticalSection acs(StateLock());
        hFile = std::move(m_hFile);
        nMode = std::exchange(m_nReadOnly, -1);
    }
    if (hFile)
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%ls lock('%ls' -> {'%ls', %u})",
                        nMode != 0 ? L"Leave shared" : L"Leave exclusive", m_wstrName.c_str(),
                        m_mirror.wstrPath.c_str(), static_cast<unsigned>(m_mirror.bMirrored));
    hFile.Reset();
    // Fails, and is meant to, while another holder still has the file open:
    // the last one to leave removes it.
    DeleteFileW(m_mirror.wstrPath.c_str());
}
