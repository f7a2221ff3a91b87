// The moves that may fall back to copying and deleting: they sit with the
// tree deletion, above the file layer.
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztdeletepath.h"
#include "std/io/ztfsops.h"
#include "std/io/ztrenamebycopy.h"
#include "std/io/ztioretry.h"
#include "std/io/ztrename.h"
#include "std/trc/trace.h"

namespace {

void CheckPath(const wchar_t* szw, const char* szName) {
    if (!szw || !*szw)
        ZTSTD_THROW_BAD_PARAM(szName);
}

// Inside a catch: traced, given the move template naming both paths, raised again.
[[noreturn]] void RethrowMoveError(const char* szFunction, const wchar_t* szwOld, const wchar_t* szwNew) {
    ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
    ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", szFunction);
    // Both paths go into the error here, so callers get them whichever step of the move failed.
    ZTSTD_SetIoErrorLocalization(pError, 4, szwOld, szwNew);
    ZTERR_RethrowError(pError);
    throw;
}

bool IsCloudRename(const wchar_t* szwOld, const wchar_t* szwNew) {
    // One cloud path is enough, as source or as target, but the test mode must be on as well.
    return ZTSTD_IO::IsCloudStorageTest() && (ZTSTD_IO::IsCloudPath(szwOld) || ZTSTD_IO::IsCloudPath(szwNew));
}

// Removes what a failed copy left at the target; a failure here must not
// hide the copy's own error.
void RemovePartialCopy(const wchar_t* szwNew, bool bFolder) {
    try {
        if (bFolder)
            ZTSTD::DeletePathGuarded(szwNew);
        else
            ZTSTD_Unlink3(szwNew, true, true);
    }
    // The error ends here: the caller is already handling the copy's error and raises that one.
    ZTERR_CATCH_TRACE(5, L"ZTSTD", "ZTSTD_RenamePath2")
}

}  // namespace

void ZTSTD_IO::RenameByCopy(const wchar_t* szwOld, const wchar_t* szwNew) {
    ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_RenamePath('%ls', '%ls') try to copy/delete method\n", szwOld, szwNew);
    // Only a target this fallback made is removed again: an existing one
    // holds someone's data.
    const bool bTargetExisted = GetFileAttributesW(szwNew) != INVALID_FILE_ATTRIBUTES;
    bool bFolder = false;
    // Tells a failed copy from a failed delete of the source. If a folder was copied in full and
    // deleting the old one stops halfway, the target may be the only complete copy, so it has to
    // stay.
    bool bCopied = false;
    try {
        bFolder = ZTSTD_IsDirectory(szwOld);
        if (bFolder) {
            ZTSTD_CopyPath2(szwOld, szwNew);
            bCopied = true;
            ZTSTD::DeletePathGuarded(szwOld);
        } else {
            ZTSTD_CopyFile2(szwOld, szwNew);
            bCopied = true;
            ZTSTD_Unlink3(szwOld, true, true);
        }
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD_RenamePath2");
        ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_RenamePath('%ls', '%ls') copy/delete method failed bCopied - %d\n",
                        szwOld, szwNew, static_cast<int>(bCopied));
        // Both conditions are needed: the copy did not finish, and nothing was at the target
        // before it began.
        if (!bCopied && !bTargetExisted)
            RemovePartialCopy(szwNew, bFolder);
        ZTERR_RethrowError(pError);
        throw;
    }
}

void ZTSTD_Rename2(const wchar_t* szwOldFileName, const wchar_t* szwNewFileName) {
    CheckPath(szwOldFileName, "szwOldFileName");
    CheckPath(szwNewFileName, "szwNewFileName");
    ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_Rename2('%ls', '%ls')\n", szwOldFileName, szwNewFileName);
    // Handed over before the try, because ZTSTD_RenamePath2 adds the paths to its errors itself
    // and a second pass through RethrowMoveError would do so again.
    if (ZTSTD_IO::IsCloudStorageTest()) {
        ZTSTD_RenamePath2(szwOldFileName, szwNewFileName);
        return;
    }
    try {
        CRenameFileOrDirBase rename(szwOldFileName, szwNewFileName, true, false);
        // The failure comes back as a code, not as an exception, and is raised below. Outside the
        // cloud test mode this function has no copy fallback.
        const DWORD dwError = ZTSTD_IO::Win32_MoveFile(false, rename, szwOldFileName, szwNewFileName);
        if (dwError != ERROR_SUCCESS)
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
    } catch (...) {
        RethrowMoveError("ZTSTD_Rename2", szwOldFileName, szwNewFileName);
    }
}

void ZTSTD_RenamePath2(const wchar_t* szwOldFileName, const wchar_t* szwNewFileName) {
    CheckPath(szwOldFileName, "szwOldFileName");
    CheckPath(szwNewFileName, "szwNewFileName");
    ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_RenamePath('%ls', '%ls')\n", szwOldFileName, szwNewFileName);
    try {
        if (!IsCloudRename(szwOldFileName, szwNewFileName)) {
            // MOVEFILE_COPY_ALLOWED lets a file go to another volume, and MOVEFILE_WRITE_THROUGH
            // makes the call wait until the move is on disk. Without MOVEFILE_REPLACE_EXISTING an
            // existing target file makes the move fail.
            const DWORD dwFlags =
                MOVEFILE_COPY_ALLOWED | (ZTSTD_IO::IsFileUnitTestMode() ? 0 : MOVEFILE_WRITE_THROUGH);
            if (MoveFileExW(szwOldFileName, szwNewFileName, dwFlags))
                return;
            // Read at once, before another call can change it. Only ERROR_ACCESS_DENIED leads on
            // to the copy; a missing source, for example, is raised as it is.
            const DWORD dwError = GetLastError();
            if (dwError != ERROR_ACCESS_DENIED)
                ZTSTD_THROW_WIN32(dwError);
        }
        // Reached in two ways: after a refused move, or directly for a cloud rename, which never
        // tries MoveFileExW.
        ZTSTD_IO::RenameByCopy(szwOldFileName, szwNewFileName);
    } catch (...) {
        RethrowMoveError("ZTSTD_RenamePath2", szwOldFileName, szwNewFileName);
    }
}
