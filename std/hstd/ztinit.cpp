/*
 * Starts and stops the framework as one counted unit. The first ZTSTD_Initialize walks a table of
 * modules from top to bottom and runs each start function; the ZTSTD_Deinitialize that brings the
 * count back to zero walks the same table from the bottom up. Both hold the initialisation lock
 * throughout, so a thread that calls ZTSTD_Initialize during the first start waits until the
 * modules are up. An exception that reaches either function ends the process, so callers get no
 * error back.
 */
#include "std/hstd/ztinit.h"

#include <windows.h>

#include <clocale>
#include <exception>
#include <iterator>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errmodule.h"
#include "std/hstd/ztfilesemsetup.h"
#include "std/hstd/ztlimitsinit.h"
#include "std/hstd/ztlocstrings.h"
#include "std/hstd/ztlockstorages.h"
#include "std/hstd/ztusageguards.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztioretry.h"
#include "std/io/zttmppath.h"
#include "std/memory/ztheap.h"
#include "std/network/ztlazy.h"
#include "std/strpool/ztstrpool.h"
#include "std/thr/ztlockbyname.h"
#include "std/thr/ztthreads.h"
#include "std/thrstore/ztthreadstore.h"
#include "std/time/zttickcount.h"
#include "std/trc/trace.h"
#include "std/hstd/zthostinfo.h"
#include "std/win32/ztrandom.h"
#include "std/ztcspwd/ztcspwd.h"

namespace
{
    // Calls not yet matched by ZTSTD_Deinitialize; changed only under the
    // initialisation lock.
    volatile LONG g_nInitCount = 0;

    // The run-time's own terminate handler, put back when the framework stops.
    std::terminate_handler g_pRuntimeTerminate = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::unexpected_handler g_pRuntimeUnexpected = nullptr;
#pragma GCC diagnostic pop

    void InstallRuntimeHooks()
    {
        // The fatal hook is the crash handling's terminate handler, set by the
        // process start-up before the framework starts.
        if (ZTSTD_FatalHook pHook = ZTSTD_GetFatalHook())
        {
            const std::terminate_handler pPrevious = std::set_terminate(pHook);
            // Filled once and not cleared by ResetRuntimeHooks, so a restart within the process
            // keeps the handler saved the first time.
            if (!g_pRuntimeTerminate)
                g_pRuntimeTerminate = pPrevious;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // A broken exception specification goes straight to std::terminate and so to the terminate
        // handler in force, which gives both kinds of failure one way out.
        const std::unexpected_handler pPreviousUnexpected = std::set_unexpected(std::terminate);
        if (!g_pRuntimeUnexpected)
            g_pRuntimeUnexpected = pPreviousUnexpected;
#pragma GCC diagnostic pop
        // Changes the locale of the C run-time for the process, not just for this thread;
        // ResetRuntimeHooks does not put the old one back.
        setlocale(LC_ALL, "");
        ZTSTD_IO::SetIoSuspended(false);
    }

    void ResetRuntimeHooks()
    {
        // With the hook dropped, a later start replaces the terminate handler only if the hook has
        // been set again before it.
        ZTSTD_SetFatalHook(nullptr);
        // "None" is the run-time's own handler: a null one would crash std::terminate.
        if (g_pRuntimeTerminate)
            std::set_terminate(g_pRuntimeTerminate);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (g_pRuntimeUnexpected)
            std::set_unexpected(g_pRuntimeUnexpected);
#pragma GCC diagnostic pop
    }

    // Host facts only inform the trace; not having them must not stop the start.
    void TraceHostFacts()
    {
        try
        {
            std::wstring wstrComputer;
            std::wstring wstrDomain;
            bool bWorkgroup = false;
            ZTSTD_GetCurrentHostInfo(wstrComputer, &wstrDomain, &bWorkgroup);
            ZTSTDTRC::Trace(1, L"ZTSTD",
                            L"\n\nCurrent host info:\n\tNetBIOS name: '%ls'\n\tDomain name: '%ls'\n\tDomain type: '%ls'\n\n",
                            wstrComputer.c_str(), wstrDomain.c_str(), bWorkgroup ? L"workgroup" : L"domain");
            ZTSTDTRC::Trace(1, L"ZTSTD", L"Default codepage: %u, Default LCID: %u, Default LangID: %u\n",
                            static_cast<unsigned>(GetACP()), static_cast<unsigned>(GetSystemDefaultLCID()),
                            static_cast<unsigned>(GetSystemDefaultLangID()));
        }
        catch (...)
        {
            // The exception ends here: it is traced and the function returns, so StartModules goes
            // on with the next row.
            ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTSTD", "ZTSTD_Initialize"));
        }
    }

    // The steps that do several things, each in the order written.
    void StartTickSourceAndStringsLock()
    {
        ZTSTD_CreateTickSource();
        ZTSTD_CreateStringsLock();
    }

    // Takes the two down in the order they were made. The reversal applies between rows of the
    // table, not inside one.
    void StopTickSourceAndStringsLock()
    {
        ZTSTD_DestroyTickSource();
        ZTSTD_DestroyStringsLock();  // the table emptied too
    }

    void StartReporters()
    {
        ZTSTD_ResetReporters();
        ZTSTD_CreateReporterGuard();
    }

    // The reset comes first at both ends: before the guard exists in StartReporters, and while it
    // still exists here.
    void StopReporters()
    {
        ZTSTD_ResetReporters();
        ZTSTD_ReleaseReporterGuard();
    }

    void StopStartupGuard()
    {
        // The handler entry is cleared only while the guard exists, and before the guard is
        // released.
        if (ZTSTD::GetStartupGuard())
            ZTSTD_SetServerBusyHandlerEntry(nullptr);
        ZTSTD_ReleaseStartupGuard();
    }

    void StartLazyHolders()
    {
        ZTSTD_SockInitialize();
        ZTSTD_DhcpInitialize();
        ZTSTD_CurlInitialize();
    }

    // The curl holder goes while the sock holder is still up, the reverse of their start.
    void StopLazyHolders()
    {
        ZTSTD_CurlDeinitialize();
        ZTSTD_SockDeinitialize();
    }

    // The framework's modules, in the order they start: each may use those
    // above it. They stop in reverse, so one row holds what starts and what
    // stops together, and a row's own steps run in the order written.
    struct ModuleStep
    {
        const char* szName;
        // Must not be null: StartModules calls it unchecked, while StopModules tests pStop.
        void (*pStart)();
        void (*pStop)();  // null when nothing is taken down
    };

    // A new row belongs below everything its start function uses; it is then stopped before those.
    // For example, the localisation lock stands above the error texts, so it exists when they are
    // registered and is still there when they are unregistered.
    constexpr ModuleStep kModuleSteps[] = {
        {"shared heap", ZTSTD_StartSharedHeap, ZTSTD_StopSharedHeap},
        {"string pool", ZTPAR_STRPOOL_CreateProcessPool, ZTPAR_STRPOOL_DestroyProcessPool},
        {"data-root guard", ZTSTD_CreateDataRootGuard, ZTSTD_ReleaseDataRootGuard},
        {"error module", ZTERR_ModuleStart, ZTERR_ModuleStop},
        {"file access", ZTIO_Initialize, ZTIO_Deinitialize},
        {"crypto module", ZTCSPWD_Initialize, ZTCSPWD_Deinitialize},
        {"threads module", ZTSTD_ThreadsModuleInit, ZTSTD_ThreadsModuleDeinit},
        {"run-time hooks", InstallRuntimeHooks, ResetRuntimeHooks},
        {"tick source and localisation lock", StartTickSourceAndStringsLock, StopTickSourceAndStringsLock},
        {"error texts", ZTERR_RegisterCoreTexts, ZTERR_UnregisterCoreTexts},
        {"random generator", ZTSTD_SeedRandomGenerator, nullptr},
        {"thread store", THRST_CreateProcessStore, THRST_ReleaseProcessStore},
        {"threads", ZTSTD_InitializeThreads, ZTSTD_DeinitializeThreads},
        {"global reporter", StartReporters, StopReporters},
        {"host facts", TraceHostFacts, nullptr},
        {"default data root", [] { ZTSTD_SetDefaultDataRoot(L".\\"); }, nullptr},
        {"lock-file mirror folder", ZTSTD_IO::Init_SetupFileSemMirroringDir, nullptr},
        {"temporary folders", ZTCV_LazyInit_ZTTMP_Init, ZTCV_LazyInit_ZTTMP_Deinit},
        {"lock storages", ZTSTD_InitLockStorages, ZTSTD_DestroyLockStorages},
        {"named-lock registries", ZTSTD_CreateLockByNameRegistries, ZTSTD_ReleaseLockByNameRegistries},
        {"start-up guard", ZTSTD_CreateStartupGuard, StopStartupGuard},
        {"limits table", ZTLIM_Initialize, ZTLIM::DeinitLimits},
        {"thread store user", THRST_ModuleInit, THRST_ModuleDeinit},
        {"lazy holders", StartLazyHolders, StopLazyHolders},
    };

    // Nothing is undone when a step throws: the rows above it stay started, and ZTSTD_Initialize
    // answers by ending the process.
    void StartModules()
    {
        for (const ModuleStep& step : kModuleSteps)
            step.pStart();
    }

    void StopModules()
    {
        // The index is tested before it is lowered, so with 24 rows the body sees 23 down to 0. A
        // test for i >= 0 would never fail, because size_t is unsigned.
        for (size_t i = std::size(kModuleSteps); i-- > 0;)
            if (kModuleSteps[i].pStop)
                kModuleSteps[i].pStop();
    }
}

void ZTSTD_Initialize()
{
    // Declared before the guard, so on the way out the lock is left first and the reference to it
    // dropped afterwards.
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection acs(pLock);

    // A half-started framework cannot be used or taken down safely, so any
    // failure of the first start ends the process.
    try
    {
        // The count rises before the modules start, so ZTSTD_GetInitCount already gives 1 while
        // the first start is running. A later call finds 2 or more and leaves only its count
        // behind.
        if (InterlockedIncrement(&g_nInitCount) != 1)
            return;
        StartModules();
    }
    catch (ZTERR::Error* pError)
    {
        ZTERR_TRACE_CAUGHT(1, pError, L"ZTSTD", "ZTSTD_Initialize");
        ZTSTD_FatalStopFlushTrace();
    }
    catch (...)
    {
        ZTSTD_FatalStopFlushTrace();
    }
}

void ZTSTD_Deinitialize()
{
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection acs(pLock);

    // A call with no matching start is ignored. The count thus cannot fall below zero, and the
    // next ZTSTD_Initialize still reaches 1 and starts the modules.
    if (g_nInitCount <= 0)
        return;
    try
    {
        // Calls that only counted need their own stop too: after three starts the count goes 3, 2,
        // 1, and only the third stop reaches 0 and takes the modules down.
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
    // Exchanging 0 for 0 never changes the count, so this is an atomic read without the
    // initialisation lock. The answer may be out of date by the time the caller uses it.
    return InterlockedCompareExchange(&g_nInitCount, 0, 0);
}
