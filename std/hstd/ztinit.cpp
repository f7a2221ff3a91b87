#include "std/hstd/ztinit.h"

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errmodule.h"
#include "std/io/zttmppath.h"
#include "std/win32/ztrandom.h"

namespace
{
    // Calls not yet matched by ZTSTD_Deinitialize; changed only under the
    // initialisation lock.
    volatile LONG g_nInitCount = 0;

    // Steps whose modules are not built yet. Each does nothing for now.
    void StartSharedHeap() {}
    void CreateStringPool() {}
    void CreateDataRootGuard() {}
    void StartFileCryptoAndThreadModules() {}
    void InstallRuntimeHooks() {}
    void CreateTickSource() {}
    void CreateLocalisationLock() {}
    void SeedRandomGenerator() { ZTSTD_SeedRandomGenerator(); }
    void CreateThreadStore() {}
    void InitializeThreads() {}
    void CreateReporterGuard() {}
    void TraceHostFacts() {}
    void SetDefaultDataRoot() {}
    void StartLockFileMirroring() {}
    void StartLockStoragesAndNamedLocks() {}
    void CreateStartupGuard() {}
    void StartLimitsAndLazyHolders() {}

    void StopLimitsAndLazyHolders() {}
    void StopStartupGuardAndLocks() {}
    void StopReporter() {}
    void StopThreadData() {}
    void StopTickSourceAndLocalisation() {}
    void ResetRuntimeHooks() {}
    void StopFileCryptoAndThreadModules() {}
    void StopDataRootGuardAndStringPool() {}
    void StopSharedHeap() {}

    void StartModules()
    {
        StartSharedHeap();
        CreateStringPool();
        CreateDataRootGuard();
        ZTERR_ModuleInitialize();
        StartFileCryptoAndThreadModules();
        InstallRuntimeHooks();
        CreateTickSource();
        CreateLocalisationLock();
        SeedRandomGenerator();
        CreateThreadStore();
        InitializeThreads();
        CreateReporterGuard();
        TraceHostFacts();
        SetDefaultDataRoot();
        StartLockFileMirroring();
        ZTCV_LazyInit_ZTTMP_Init();
        StartLockStoragesAndNamedLocks();
        CreateStartupGuard();
        StartLimitsAndLazyHolders();
    }

    void StopModules()
    {
        StopLimitsAndLazyHolders();
        StopStartupGuardAndLocks();
        ZTCV_LazyInit_ZTTMP_Deinit();
        StopReporter();
        StopThreadData();
        StopTickSourceAndLocalisation();
        ResetRuntimeHooks();
        StopFileCryptoAndThreadModules();
        ZTERR_ModuleDeinitialize();
        StopDataRootGuardAndStringPool();
        StopSharedHeap();
    }

    ZTSTD::CPointer<ZTSTD::CriticalSection> InitLock()
    {
        ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
        ZTSTD_GetInitLock(&pLock);
        return pLock;
    }
}

void ZTSTD_Initialize()
{
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = InitLock();
    ZTSTD::AutoCriticalSection acs(pLock);

    // A half-started framework cannot be used or taken down safely, so any
    // failure of the first start ends the process.
    try
    {
        if (InterlockedIncrement(&g_nInitCount) != 1)
            return;
        StartModules();
    }
    catch (ZTERR::Error* pError)
    {
        ZTERR_TraceCaughtError(1, pError, L"ZTSTD", __FILE__, __LINE__, "ZTSTD_Initialize");
        ZTSTD_FatalStopFlushTrace();
    }
    catch (...)
    {
        ZTSTD_FatalStopFlushTrace();
    }
}

void ZTSTD_Deinitialize()
{
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = InitLock();
    ZTSTD::AutoCriticalSection acs(pLock);

    if (g_nInitCount <= 0)
        return;
    try
    {
        if (InterlockedDecrement(&g_nInitCount) != 0)
            return;
        StopModules();
    }
    catch (...)
    {
        ZTSTD_FatalStopFlushTrace();
    }
}

long ZTSTD_GetInitCount()
{
    return InterlockedCompareExchange(&g_nInitCount, 0, 0);
}
