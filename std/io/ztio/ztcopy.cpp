/*
 * Copies single files and whole folder trees. ZTSTD_CopyPath2 makes the target folder, copies the
 * files of one level through ZTSTD_CopyFile2 and then calls itself for each subfolder, so a folder
 * exists before anything is copied into it. The first error ends the copy, and whatever was copied
 * before it stays in the target.
 */
#include <string>
#include <vector>

#include "std/err/errapi.h"
#include "std/io/ztfsops.h"
#include "std/io/ztio/ztioparams.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztlisting.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"
#include "std/err/errcatch.h"

void ZTSTD_CopyFile2(const wchar_t* szwExistingFileName, const wchar_t* szwNewFileName) {
    ZTSTD_IO_CHECK_PATH(szwExistingFileName);
    ZTSTD_IO_CHECK_PATH(szwNewFileName);
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: '%ls' -> '%ls', bOverwrite=%u", "ZTSTD_CopyFile2", szwExistingFileName,
                    szwNewFileName, 1u);
    try {
        // FALSE means that an existing target is no failure: it is overwritten, as the traced
        // bOverwrite=1 says.
        if (!CopyFileW(szwExistingFileName, szwNewFileName, FALSE))
            ZTSTD_THROW_LAST_ERROR();
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD_CopyFile2", 5, szwExistingFileName, szwNewFileName);
    }
}

void ZTSTD_CopyPath2(const wchar_t* szwFromFolderPath, const wchar_t* szwToFolderPath) {
    ZTSTD_IO_CHECK_PATH(szwFromFolderPath);
    ZTSTD_IO_CHECK_PATH(szwToFolderPath);
    ZTSTDTRC::Trace(4, L"ZTSTD", L"ZTSTD_CopyPath  from - '%ls' to - '%ls'\n", szwFromFolderPath, szwToFolderPath);
    try {
        // An existing target folder is accepted, so the copy merges into it: files of the same
        // name are replaced and others are left alone.
        ZTSTD_CreatePath3(szwToFolderPath, true);
        const std::wstring wstrMask = ZTSTD_PathJoin(szwFromFolderPath, L"*");
        std::vector<std::wstring> vecNames;
        ZTSTD_GetFilesByMask(wstrMask, vecNames);
        for (const std::wstring& wstrName : vecNames)
            ZTSTD_CopyFile2(ZTSTD_PathJoin(szwFromFolderPath, wstrName).c_str(),
                            ZTSTD_PathJoin(szwToFolderPath, wstrName).c_str());
        ZTSTD_GetDirsByMask(wstrMask, vecNames);
        // Each level of the recursion has its own vecNames, so the nested calls do not disturb
        // this loop.
        for (const std::wstring& wstrName : vecNames)
            ZTSTD_CopyPath2(ZTSTD_PathJoin(szwFromFolderPath, wstrName).c_str(),
                            ZTSTD_PathJoin(szwToFolderPath, wstrName).c_str());
    }
    ZTSTD_CATCH_TRACE_TWICE_RETHROW(3, L"ZTSTD", "ZTSTD_CopyPath2")
}
