// The five retried Win32 calls over the one retry loop.
#include "std/io/ztioretry.h"

#include "std/io/ztrename.h"
#include "std/trc/trace.h"

namespace ZTSTD_IO {

namespace {

// Call it directly on the result of the Win32 call, before anything else can overwrite the
// thread's last error.
DWORD LastErrorOf(BOOL bOk) { return bOk ? ERROR_SUCCESS : GetLastError(); }

// Fills in what the five calls have in common; each then sets its own attempt and those flags that
// differ from the RetryPlan defaults.
RetryPlan PlanFor(const std::wstring& wstrName1, const std::wstring& wstrName2) {
    RetryPlan plan;
    plan.pause = &RandomPause;
    plan.wstrName1 = wstrName1;
    plan.wstrName2 = wstrName2;
    return plan;
}

}  // namespace

// Opens the file and passes the handle out through params.phFile, which is written only on
// success. The lambdas hold params by reference, which works because the plan runs before this
// returns.
DWORD Win32_CreateFile(bool bReadOnly, CreateFileParams& params, const std::wstring& wstrName1,
                       const std::wstring& wstrName2) {
    RetryPlan plan = PlanFor(wstrName1, wstrName2);
    plan.bSharingIsDenial = true;
    plan.bName1ReadOnly = bReadOnly;
    plan.bName1AsFile = true;
    plan.attempt = [&params]() -> DWORD {
        // Deletion is not shared, so others cannot delete or rename the file while this handle is
        // open.
        const HANDLE hFile = CreateFileW(params.szwName, params.dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, params.dwCreation, params.dwFlags, nullptr);
        if (hFile && hFile != INVALID_HANDLE_VALUE) {
            *params.phFile = hFile;
            return ERROR_SUCCESS;
        }
        const DWORD dwError = GetLastError();
        // A call that failed without an error would otherwise read as success.
        return dwError != ERROR_SUCCESS ? dwError : ERROR_INVALID_HANDLE;
    };
    plan.traceError = [&params](DWORD dwError) {
        ZTSTDTRC::Trace(4, L"ZTSTD",
                        L"Error 0x%X accessing the file '%ls', m_dwWin32Access=0x%X, m_dwWin32Creation=0x%X, "
                        L"m_dwWin32Flags=0x%X",
                        dwError, params.szwName, params.dwAccess, params.dwCreation, params.dwFlags);
    };
    return RunRetrying(plan);
}

// Tells only whether the attributes can be read; their value is dropped. The name counts as
// read-only whatever the caller passes, since nothing is written.
DWORD Win32_GetFileAttributes(bool /*bReadOnly*/, PathParams& params, const std::wstring& wstrName1,
                              const std::wstring& wstrName2) {
    RetryPlan plan = PlanFor(wstrName1, wstrName2);
    plan.bName1ReadOnly = true;
    plan.attempt = [&params]() -> DWORD {
        return GetFileAttributesW(params.szwName) != INVALID_FILE_ATTRIBUTES ? ERROR_SUCCESS : GetLastError();
    };
    return RunRetrying(plan);
}

DWORD Win32_MoveFile(bool /*bReadOnly*/, CRenameFileOrDirBase& rename, const std::wstring& wstrName1,
                     const std::wstring& wstrName2) {
    RetryPlan plan = PlanFor(wstrName1, wstrName2);
    // The rename object carries both paths and reports a Win32 code itself, so no last error is
    // read here.
    plan.attempt = [&rename]() -> DWORD { return rename.Do(); };
    return RunRetrying(plan);
}

DWORD Win32_DeleteFile(bool /*bReadOnly*/, PathParams& params, const std::wstring& wstrName1,
                       const std::wstring& wstrName2) {
    RetryPlan plan = PlanFor(wstrName1, wstrName2);
    // DeleteFileW is denied for a folder on each attempt, so the name is marked as one expected to
    // be a file. Win32_RemoveDirectory leaves the mark out because its name is a folder.
    plan.bName1AsFile = true;
    plan.attempt = [&params]() -> DWORD { return LastErrorOf(DeleteFileW(params.szwName)); };
    return RunRetrying(plan);
}

DWORD Win32_RemoveDirectory(bool /*bReadOnly*/, PathParams& params, const std::wstring& wstrName1,
                            const std::wstring& wstrName2) {
    RetryPlan plan = PlanFor(wstrName1, wstrName2);
    // RemoveDirectoryW removes only an empty folder; for one with content the attempt returns that
    // error to the retry loop.
    plan.attempt = [&params]() -> DWORD { return LastErrorOf(RemoveDirectoryW(params.szwName)); };
    return RunRetrying(plan);
}

}  // namespace ZTSTD_IO
