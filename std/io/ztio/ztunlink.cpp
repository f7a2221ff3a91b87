/*
 * Deletes a file or removes a directory and turns the resulting error code into true, false or an
 * exception. False means that the object was already gone, or, for files, also that an error was
 * suppressed. Both functions check the path outside their try block, so what that check raises
 * bypasses their own error handling.
 */
#include "std/base/ztwaitevent.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztfsops.h"
#include "std/io/ztio/ztioparams.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztioretry.h"
#include "std/trc/trace.h"

bool ZTSTD_Unlink3(const wchar_t* szwFileName, bool bRaiseErrors, bool /*bCloudCheck*/) {
    ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_Unlink2('%ls')\n", ZTSTD_IO::TextOf(szwFileName));
    ZTSTD_IO_CHECK_PATH(szwFileName);
    try {
        ZTSTD_IO::PathParams params;
        params.szwName = szwFileName;
        const DWORD dwError = ZTSTD_IO::Win32_DeleteFile(false, params, szwFileName, L"");
        if (dwError == ERROR_SUCCESS)
            return true;
        // The throw lands in the catch below, which adds the file name to the error. A missing
        // file gives false even when errors are to be raised.
        if (bRaiseErrors && dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PATH_NOT_FOUND)
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
        return false;
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD_Unlink3");
        ZTSTD_SetIoErrorLocalization(pError, 6, szwFileName);
        // Without a rethrow nobody else takes over the error object, so it is released here.
        if (!bRaiseErrors) {
            pError->Release();
            return false;
        }
        ZTERR_TRACE_CAUGHT(3, pError, L"ZTSTD", "ZTSTD_Unlink3");
        ZTERR_RethrowError(pError);
        throw;
    }
}

bool ZTSTD_RemoveDirectory(const wchar_t* szwDir) {
    ZTSTD_IO_CHECK_PATH(szwDir);
    ZTSTDTRC::Trace(3, L"ZTSTD", L"ZTSTD_RemoveDirectory('%ls', %u)\n", szwDir, 1u);
    try {
        ZTSTD_IO::PathParams params;
        params.szwName = szwDir;
        DWORD dwError = ZTSTD_IO::Win32_RemoveDirectory(false, params, szwDir, L"");
        // Windows keeps a deleted entry in its folder until the last handle to it closes, so a
        // folder just emptied can still count as full. There is one retry, after about a second;
        // if the folder is still not empty, the error is thrown.
        if (dwError == ERROR_DIR_NOT_EMPTY) {
            // Another process may still be deleting the last entries.
            Sleep(10);
            ZTSTD_WaitOnWaitEvent(990);
            dwError = ZTSTD_IO::Win32_RemoveDirectory(false, params, szwDir, L"");
        }
        if (dwError == ERROR_SUCCESS)
            return true;
        // This also covers a directory that someone else removed during the wait.
        if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
            return false;
        ZTSTD_THROW_WIN32_UNMAPPED(dwError);
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD_RemoveDirectory", 7, szwDir, nullptr);
    }
}
