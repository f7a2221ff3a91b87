/*
 * Makes one attempt to rename a file or directory and returns the Win32 error code, so a caller
 * can repeat it. Do reads the source's attributes first, derives the move flags from them and then
 * moves. The object remembers between calls whether the source was ever seen.
 */
#include "std/io/ztrename.h"

#include <cstdlib>

#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/io/ztioretry.h"
#include "std/trc/trace.h"

namespace {
constexpr char kFunction[] = "CRenameFileOrDirBase::Do";
}

DWORD CRenameFileOrDirBase::Do() {
    const DWORD dwAttributes = GetFileAttributesW(m_szwOldName);
    const bool bAttributesRead = dwAttributes != INVALID_FILE_ATTRIBUTES;
    if (bAttributesRead) {
        m_bSrcAccessibleAtLeastOnce = true;
    } else {
        // Fetched before tracing, which could change the thread's last error.
        const DWORD dwError = GetLastError();
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: GetFileAttributes failed with error code 0x%X for the file '%ls'",
                        kFunction, dwError, m_szwOldName);
        if (m_bSrcAccessibleAtLeastOnce) {
            // An earlier attempt may have moved it after all.
            ZTSTDTRC::Trace(4, L"ZTSTD",
                            L"%hs: GetFileAttributes failed with error code 0x%X for the file m_szwOldName='%ls', "
                            L"m_bSrcAccessibleAtLeastOnce=%u",
                            kFunction, dwError, m_szwOldName, static_cast<unsigned>(m_bSrcAccessibleAtLeastOnce));
            // In file unit test mode, a source that was seen earlier and has become unreadable
            // throws instead of returning a code, unless the environment switch is on.
            if (dwError != ERROR_SUCCESS && ZTSTD_IO::IsFileUnitTestMode() &&
                !ZTSTD::IsSwitchText(std::getenv("ZTCS_CI_UNIT_TEST")))
                ZTSTD_THROW_WIN32(dwError);
        }
        if (dwError != ERROR_SUCCESS)
            return dwError;
    }

    DWORD dwFlags = 0;
    // Write-through makes MoveFileExW return only once the move is on disk; unit tests forgo that
    // wait.
    if (!m_bNoWriteThrough && !ZTSTD_IO::IsFileUnitTestMode())
        dwFlags |= MOVEFILE_WRITE_THROUGH;
    if (m_bReplaceOnlyFiles) {
        dwFlags |= MOVEFILE_COPY_ALLOWED;
        // Replacement needs proof that the source is a file. With unread attributes the flag stays
        // off, and an existing target makes the move fail.
        if (bAttributesRead && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            dwFlags |= MOVEFILE_REPLACE_EXISTING;
    } else {
        dwFlags |= MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING;
    }

    if (MoveFileExW(m_szwOldName, m_szwNewName, dwFlags))
        return ERROR_SUCCESS;
    const DWORD dwError = GetLastError();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: failed to move from '%ls' to '%ls', error 0x%X", kFunction, m_szwOldName,
                    m_szwNewName, dwError);
    return dwError;
}
