#define OPENSSL_SUPPRESS_DEPRECATED
#include "std/io/zttmppath.h"

#include <windows.h>

#include <source_location>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/base/ztmodes.h"
#include "std/base/ztunique.h"
#include "std/err/errcodes.h"
#include "std/hstd/ztdataroot.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/ztdeletepath.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztfsops.h"
#include "std/io/ztmd5.h"
#include "std/io/ztpath.h"
#include "std/conv/ztconv.h"
#include "std/conv/zttextops.h"
#include "std/memory/ztmemchunk.h"
#include "std/thr/ztautofilesem.h"
#include "std/thr/ztthreads.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"
#include "std/win32/ztenvexpand.h"
#include "std/win32/ztuuid.h"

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

    // Touched before the holders below are set up, so that at process exit
    // the global section is still there when a remaining holder is destroyed.
    [[maybe_unused]] const bool g_bGlobalCS1AtStart = static_cast<bool>(ZTSTD::GlobalCS1());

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
        ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSTD", "ZTCV_LazyInit_ZTTMP::ZTCV_LazyInit_ZTTMP", 4);
        ZTSTD::CPointer<TmpData> pData(new ZTSTD::RcClassImpl<TmpData>());

        ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
        ZTSTD_ASSERT(!g_pTmpData);
        g_pTmpData.Attach(pData.Detach());
    }

    ZTCV_LazyInit_ZTTMP::~ZTCV_LazyInit_ZTTMP()
    {
        ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSTD", "ZTCV_LazyInit_ZTTMP::~ZTCV_LazyInit_ZTTMP", 4);
        ZTSTD::CPointer<TmpData> pData;
        {
            ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
            pData.Attach(g_pTmpData.Detach());
        }
        // The last reference goes here, outside the lock.
    }
}

std::wstring ZTSTD::ZTSTDTMP::TmpGetUserId()
{
    ZTSTD::UniqueHandle hToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, hToken.Out()))
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    const ZTSTD::CPointer<ZTSTD::MemoryChunk> pUser = ZTSTD_GetTokenInformation(hToken.Get(), TokenUser);
    const PSID pSid = static_cast<TOKEN_USER*>(pUser->GetDataPtr())->User.Sid;

    // UTF-16LE without terminators, as every process of the user computes it.
    const std::wstring wstrSeed = L"ztpardix/" + ZTSTD_GetLlSuffixForNames() + L"/" +
                                  ZTSTD_Bin2HexW(pSid, GetLengthSid(pSid));
    ZTSTD::MD5State state;
    MD5_Update(&state.m_ctx, wstrSeed.data(), wstrSeed.size() * sizeof(wchar_t));
    std::wstring wstrDigest;
    ZTSTD_MD5FinalHex(state, wstrDigest);
    return L"ztcv-" + wstrDigest.substr(0, 16);
}

TmpData::TmpData()
    : m_wstrSysRoot(TmpGetSysRootFolder()), m_wstrUserId(TmpGetUserId()), m_wstrUserPath(GetFullPath())
{
}

TmpData::~TmpData()
{
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSTD", "ZTSTD::ZTSTDTMP::TmpData::~TmpData", 1);
    TmpPathTry2Clean();
}

std::wstring TmpData::GetFullPath() const
{
    if (m_wstrSysRoot.empty() || m_wstrUserId.empty())
        ZTSTD_FatalStop();
    return ZTSTD_PathJoin(m_wstrSysRoot, m_wstrUserId);
}

void TmpData::TmpPathTry2Clean() noexcept
{
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSTD", "ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean", 1);
    if (m_wstrSysRoot.empty() || m_wstrUserId.empty())
        return;
    try
    {
        // Beside the folder, not in it: a process using the folder holds it.
        const std::wstring wstrLock = ZTSTD_PathJoin(m_wstrSysRoot, m_wstrUserId + L".lck");
        ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSemaphore;
        ZTSTD_CreateFileSemaphoreNoReadLock(wstrLock, &pSemaphore);
        ZTSTD::AutoFileSemaphore exclusive(pSemaphore, false, 0);
        try
        {
            if (ZTSTD_IfExists(m_wstrUserPath.c_str()))
                ZTSTD::DoDeletePath(m_wstrUserPath.c_str(), true);
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTSTD", "ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean")
    }
    catch (...)
    {
        // A folder in use by another process is expected and kept.
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean");
        if (!ZTERR_IsStdError(pError, ZTSTD_ERR::Timeout))
            ZTERR_TRACE_CAUGHT(1, pError, L"ZTSTD", "ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean");
    }
}

std::wstring TmpData::TmpGetSysRootFolder()
{
    try
    {
        if (ZTSTD_IsAaCluster())
        {
            // Only made here; the node's own folders are found elsewhere.
            const std::wstring wstrNodeDir = ZTSTD::K8sGetLocalNodeDir(true);
            ZTSTD_CreatePath3(wstrNodeDir.c_str(), false);
        }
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
    ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
    if (!g_pTmpData)
        ZTSTD_FatalStop();
    return g_pTmpData;
}

std::wstring ZTSTD_MakeTmpFileName(const wchar_t* szwSuffix)
{
    const ZTSTD::CPointer<TmpData> pData = ZTSTD::ZTSTDTMP::GetTmpData();
    return ZTSTD_PathJoin(pData->m_wstrSysRoot, ZTSTD_UuidToString() + ZTSTD_NonNullText(szwSuffix));
}

void ZTCV_LazyInit_ZTTMP_Init()
{
    ZTSTD::AutoCriticalSection acs(ModuleLock());
    if (++g_nTmpUsers != 1)
        return;
    const std::source_location here = std::source_location::current();
    ZTSTDTRC::Trace(1, L"ZTSTD", L"LAZY_INIT %hs, %hs@%d", "ZTTMP", here.file_name(), static_cast<int>(here.line()));
}

void ZTCV_LazyInit_ZTTMP_Deinit()
{
    ZTSTD::AutoCriticalSection acs(ModuleLock());
    if (g_nTmpUsers <= 0)
        return;
    if (--g_nTmpUsers == 0)
        g_pTmpHolder.Free();
}
