/*
 * Answers whether a name exists, whether it is a folder and whether a folder is empty.
 * ZTSTD_IfExists3 returns false for a missing name and throws on other failures, while
 * ZTSTD_IfExists traces those failures and answers false for them too. The two folder checks throw
 * when the path cannot be examined, so a missing folder is neither "no folder" nor "empty" to
 * them.
 */
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/io/ztfsops.h"
#include "std/io/ztio/ztioparams.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztioretry.h"
#include "std/io/ztpath.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"
#include "std/err/errcatch.h"

namespace {
// The listing ended without telling why: never a normal end.
[[noreturn]] void RaiseListingError(DWORD dwError, const char* szFile, int nLine) {
    if (dwError == ERROR_SUCCESS)
        ZTERR_THROW_AT(szFile, nLine, L"ZTSTD", ZTSTD_ERR::CriticalFault, nullptr);
    ZTSTD_THROW_WIN32_AT(dwError, szFile, nLine);
}
#define RAISE_LISTING_ERROR(dwError) RaiseListingError((dwError), __FILE__, __LINE__)

// The terminator is part of each comparison, so names that merely begin with dots, such as .x or
// ..x, count as real entries.
bool IsDotEntry(const wchar_t* szwName) {
    return (szwName[0] == L'.' && szwName[1] == L'\0') ||
           (szwName[0] == L'.' && szwName[1] == L'.' && szwName[2] == L'\0');
}
}  // namespace

bool ZTSTD_IfExists3(const wchar_t* szwFileName, bool /*bCloudCheck*/) {
    ZTSTD_IO_CHECK_PATH(szwFileName);
    try {
        ZTSTD_IO::PathParams params;
        params.szwName = szwFileName;
        const DWORD dwError = ZTSTD_IO::Win32_GetFileAttributes(true, params, szwFileName, L"");
        bool bResult = false;
        // Both codes mean absent: the first when the last part of the path is missing, the second
        // when a folder before it is. An error such as access denied says nothing about existence
        // and is thrown.
        if (dwError == ERROR_SUCCESS)
            bResult = true;
        else if (dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PATH_NOT_FOUND)
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs('%ls') returns %u\n", "ZTSTD_IfExists3", szwFileName,
                        static_cast<unsigned>(bResult));
        return bResult;
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD_IfExists3", 3, szwFileName, nullptr);
    }
}

bool ZTSTD_IfExists(const wchar_t* szwName) {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_IfExists", 4);
    // Keeps this value when the call below throws, so a caller cannot tell a path that could not
    // be checked from one that is missing. Use ZTSTD_IfExists3 where that difference matters.
    bool bResult = false;
    try {
        bResult = ZTSTD_IfExists3(szwName, true);
    }
    ZTSTD_CATCH_TRACE_TWICE(3, L"ZTSTD", "ZTSTD_IfExists")
    ZTSTDTRC::Trace(5, L"ZTSTD", L"%hs('%ls') returns %u\n", "ZTSTD_IfExists", ZTSTD_IO::TextOf(szwName),
                    static_cast<unsigned>(bResult));
    return bResult;
}

bool ZTSTD_IsDirectory(const wchar_t* szwFileName) {
    ZTSTD_IO_CHECK_PATH(szwFileName);
    try {
        const DWORD dwAttributes = GetFileAttributesW(szwFileName);
        // A missing path ends here with an exception. False is returned only for something that
        // exists and is not a folder.
        if (dwAttributes == INVALID_FILE_ATTRIBUTES)
            ZTSTD_THROW_LAST_ERROR();
        return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD_IsDirectory", 3, szwFileName, nullptr);
    }
}

// "." and ".." are skipped by name: a drive root lists neither, so counting
// entries would call a root with two files empty.
bool ZTSTD_IsEmptyDirectory(const wchar_t* szwDirName) {
    ZTSTD_IO_CHECK_PATH(szwDirName);
    try {
        const std::wstring wstrMask = ZTSTD_PathJoin(szwDirName, L"*");
        WIN32_FIND_DATAW data;
        // Owns the search handle, so the return from inside the loop closes it as well.
        ZTSTD::UniqueFind hFind(FindFirstFileW(wstrMask.c_str(), &data));
        if (!hFind) {
            const DWORD dwError = GetLastError();
            // Only an empty root has no entry at all.
            if (dwError == ERROR_FILE_NOT_FOUND)
                return true;
            RAISE_LISTING_ERROR(dwError);
        }
        // FindFirstFileW has already filled data with the first entry, so the body has to run
        // before the first FindNextFileW. The first real name settles the answer, and a large
        // folder is not read to its end.
        do {
            if (!IsDotEntry(data.cFileName))
                return false;
        } while (FindNextFileW(hFind.Get(), &data));
        // FindNextFileW returns zero at the end and on failure alike. Only ERROR_NO_MORE_FILES
        // proves that the whole folder was seen; without this check a listing that broke off early
        // would pass for an empty folder.
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_NO_MORE_FILES)
            RAISE_LISTING_ERROR(dwError);
        return true;
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD_IsEmptyDirectory", 3, szwDirName, nullptr);
    }
}
