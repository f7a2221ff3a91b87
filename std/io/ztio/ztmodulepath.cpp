/*
 * Finds the running program's file and folder, the system and Windows folders, and a named module
 * within those two. Each Windows query fills a buffer that is enlarged until the answer fits, and
 * the text is then copied into a string. Failed queries throw; GetSysModulePath alone catches
 * errors, separately for each folder.
 */
#include "std/io/ztmodulepath.h"

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/io/ztfsops.h"
#include "std/io/ztpath.h"
#include "std/memory/ztguardbuf.h"
#include "std/trc/trace.h"
#include "std/err/errcatch.h"
#include "std/base/ztosversion.h"

namespace
{
    typedef UINT(WINAPI* FolderQuery)(LPWSTR, UINT);

    void AllocateOrRaise(ZTSTD::WideBuffer& buffer, size_t nCount)
    {
        if (!buffer.Allocate(nCount))
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    }

    // Both folder queries return the length without the terminator on
    // success and the needed size with it when the buffer is too small.
    std::wstring QueryFolder(FolderQuery query, const char* szFile, int nLine)
    {
        ZTSTD::WideBuffer bufFolder;
        UINT nSize = MAX_PATH;
        for (;;)
        {
            AllocateOrRaise(bufFolder, nSize);
            bufFolder.Get()[0] = L'\0';
            const UINT nResult = query(bufFolder.Get(), nSize);
            if (nResult == 0)
                ZTSTD_THROW_LAST_ERROR_UNMAPPED_AT(szFile, nLine);
            // Equality counts as too small. A folder of 299 characters answers 300 to the first
            // offer of 260; the second round offers 300, gets 299 and ends.
            if (nResult < nSize)
                break;
            nSize = nResult;
        }
        ZTSTD_ASSERT(bufFolder.IfZeroTerminated());
        return std::wstring(bufFolder.Get());
    }
}
// A failed query names the position of the folder getter that asked.
#define QUERY_FOLDER(query) QueryFolder((query), __FILE__, __LINE__)

std::wstring ZTSTD_GetModuleFileName()
{
    // Before Windows 6.0 a long name is cut without a terminator and no error:
    // the assertion in the reader catches that.
    return ZTSTD::ReadModuleFileName(&GetModuleFileNameW, ZTSTD_GetOsMajorVersion() >= 6);
}

std::wstring ZTSTD::ReadModuleFileName(ModuleNameQuery query, bool bGrow)
{
    ZTSTD_CHECK_PARAM(query);
    ZTSTD::WideBuffer bufResult;
    DWORD nSize = MAX_PATH;
    AllocateOrRaise(bufResult, nSize);
    // GetModuleFileNameW need not reset the error on success, so a stale ERROR_INSUFFICIENT_BUFFER
    // would make the loop below grow the buffer for nothing.
    SetLastError(ERROR_SUCCESS);
    DWORD nResult = query(nullptr, bufResult.Get(), nSize);
    if (bGrow)
    {
        // A cut name returns the full buffer size, so the size doubles from 260 to 520, 1040 and
        // so on until the result is smaller. Zero means failure and leaves the loop for the throw
        // below.
        while (nResult != 0 && (GetLastError() == ERROR_INSUFFICIENT_BUFFER || nResult >= nSize))
        {
            nSize *= 2;
            AllocateOrRaise(bufResult, nSize);
            SetLastError(ERROR_SUCCESS);
            nResult = query(nullptr, bufResult.Get(), nSize);
        }
    }
    if (nResult == 0)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    ZTSTD_ASSERT(bufResult.IfZeroTerminated());
    return std::wstring(bufResult.Get());
}

std::wstring ZTSTD_GetModuleFolder()
{
    std::wstring wstrFolder, wstrName, wstrExtension;
    // The folder keeps its trailing separator: C:\App\tool.exe gives C:\App\.
    ZTSTD_SplitPath(ZTSTD_GetModuleFileName(), wstrFolder, wstrName, wstrExtension);
    return wstrFolder;
}

std::wstring ZTSTD::GetSystemFolder()
{
    return QUERY_FOLDER(&GetSystemDirectoryW);
}

std::wstring ZTSTD::GetWindowsFolder()
{
    return QUERY_FOLDER(&GetWindowsDirectoryW);
}

std::wstring ZTSTD::GetSysModulePath(const std::wstring& wstrModuleFileName)
{
    std::wstring wstrResult;
    // The order is the search order: a module present in both folders is taken from the system
    // folder.
    std::wstring (*const folders[])() = {&ZTSTD::GetSystemFolder, &ZTSTD::GetWindowsFolder};
    for (auto folder : folders)
    {
        // The try block is inside the loop so that a failure in the first folder still lets the
        // second be searched.
        try
        {
            const std::wstring wstrCandidate = ZTSTD_PathJoin(folder(), wstrModuleFileName);
            if (ZTSTD_IfExists3(wstrCandidate.c_str(), true))
            {
                wstrResult = wstrCandidate;
                break;
            }
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTSTDWIN32", "ZTSTD::GetSysModulePath")
    }
    ZTSTDTRC::Trace(4, L"ZTSTDWIN32", L"%hs wstrResult-'%ls'", "ZTSTD::GetSysModulePath", wstrResult.c_str());
    // Empty when neither folder has the module, so callers must test for that.
    return wstrResult;
}
