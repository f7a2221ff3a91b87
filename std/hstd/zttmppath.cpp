#include "std/io/zttmppath.h"

#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/win32/ztenvexpand.h"

using ZTSTD::ZTSTDTMP::TmpData;

namespace
{
    // Creates the TmpData on construction and publishes it; withdraws it on
    // destruction. At most one exists, owned by g_pTmpHolder.
    class ZTCV_LazyInit_ZTTMP
    {
    public:
        ZTCV_LazyInit_ZTTMP();
        ~ZTCV_LazyInit_ZTTMP();
        ZTCV_LazyInit_ZTTMP(const ZTCV_LazyInit_ZTTMP&) = delete;
        ZTCV_LazyInit_ZTTMP& operator=(const ZTCV_LazyInit_ZTTMP&) = delete;
    };

    ZTSTD::CPointer<ZTSTD::CriticalSection> GlobalCS1()
    {
        ZTSTD::CPointer<ZTSTD::CriticalSection> p;
        ZTSTD_GetGlobalCS1(&p);
        return p;
    }
    // Touched before the holders below are set up, so that at process exit
    // the global section is still there when a remaining holder is destroyed.
    [[maybe_unused]] const bool g_bGlobalCS1AtStart = static_cast<bool>(GlobalCS1());

    // Guarded by the first global critical section.
    ZTSTD::CPointer<TmpData> g_pTmpData;

    // Guarded by the module lock.
    long g_nTmpUsers = 0;
    ZTSTD::CAutoPtr<ZTCV_LazyInit_ZTTMP> g_pTmpHolder;

    ZTSTD::CriticalSection* ModuleLock()
    {
        static ZTSTD::CPointer<ZTSTD::CriticalSection> s_pLock = [] {
            ZTSTD::CPointer<ZTSTD::CriticalSection> p;
            ZTSTD_CreateCriticalSection(&p);
            return p;
        }();
        return s_pLock;
    }
    // Built while the program's static objects are constructed, so the lock
    // exists before any thread can ask for it.
    [[maybe_unused]] ZTSTD::CriticalSection* const g_pModuleLockAtStart = ModuleLock();

    void CheckFolderExists(const std::wstring& wstrPath)
    {
        if (GetFileAttributesW(wstrPath.c_str()) == INVALID_FILE_ATTRIBUTES)
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    }
}

std::wstring ZTSTD::ZTSTDTMP::GetUserTempPath()
{
    wchar_t szwBuffer[MAX_PATH + 1] = {};
    const DWORD dwLen = GetTempPathW(MAX_PATH + 1, szwBuffer);
    if (dwLen == 0)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    // A longer path does not fit the buffer; the fallback is used then.
    if (dwLen > MAX_PATH)
        ZTSTD_THROW_WIN32_UNMAPPED(ERROR_INSUFFICIENT_BUFFER);
    std::wstring wstrPath(szwBuffer, dwLen);
    CheckFolderExists(wstrPath);
    return wstrPath;
}

namespace
{
    std::wstring WindowsTempPath()
    {
        const std::wstring wstrPath = ZTSTD::ExpandEnvStrings(L"%WINDIR%\\Temp");
        CheckFolderExists(wstrPath);
        return wstrPath;
    }

    ZTCV_LazyInit_ZTTMP::ZTCV_LazyInit_ZTTMP()
    {
        ZTSTD::CPointer<TmpData> pData(new ZTSTD::RcClassImpl<TmpData>());
        pData->m_wstrSysRoot = TmpData::TmpGetSysRootFolder();

        ZTSTD::AutoCriticalSection acs(GlobalCS1());
        ZTSTD_ASSERT(!g_pTmpData);
        g_pTmpData.Attach(pData.Detach());
    }

    ZTCV_LazyInit_ZTTMP::~ZTCV_LazyInit_ZTTMP()
    {
        ZTSTD::CPointer<TmpData> pData;
        {
            ZTSTD::AutoCriticalSection acs(GlobalCS1());
            pData.Attach(g_pTmpData.Detach());
        }
        // The last reference goes here, outside the lock.
    }
}

std::wstring TmpData::TmpGetSysRootFolder()
{
    try
    {
        try
        {
            return ZTSTD::ZTSTDTMP::GetUserTempPath();
        }
        catch (...)
        {
            ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTSTD", "TmpGetSysRootFolder"));
        }
        return WindowsTempPath();
    }
    catch (...)
    {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTSTD", "TmpGetSysRootFolder"));
    }
    // Without any temporary folder nothing of the framework's storage can work.
    ZTSTD_FatalStopFlushTrace();
}

ZTSTD::CPointer<TmpData> ZTSTD::ZTSTDTMP::GetTmpData()
{
    {
        ZTSTD::AutoCriticalSection acs(ModuleLock());
        if (g_nTmpUsers <= 0)
            ZTSTD_FatalStop();
        if (!g_pTmpHolder)
            g_pTmpHolder.Attach(new ZTCV_LazyInit_ZTTMP());
    }
    ZTSTD::AutoCriticalSection acs(GlobalCS1());
    if (!g_pTmpData)
        ZTSTD_FatalStop();
    return g_pTmpData;
}

void ZTCV_LazyInit_ZTTMP_Init()
{
    ZTSTD::AutoCriticalSection acs(ModuleLock());
    ++g_nTmpUsers;
}

void ZTCV_LazyInit_ZTTMP_Deinit()
{
    ZTSTD::AutoCriticalSection acs(ModuleLock());
    if (g_nTmpUsers <= 0)
        return;
    if (--g_nTmpUsers == 0)
        g_pTmpHolder.Free();
}
