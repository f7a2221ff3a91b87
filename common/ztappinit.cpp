#include "common/ztappinit.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <exception>

#include "common/ztcrashhandlers.h"
#include "common/ztcrashstate.h"
#include "common/ztcrthooks.h"
#include "common/ztdumproutine.h"
#include "common/ztdumpsetup.h"
#include "std/base/fatal.h"
#include "std/hstd/ztinit.h"

namespace
{
    // What the failure handlers replaced, put back on shut-down.
    struct SavedHandlers
    {
        bool bInstalled = false;
        ZTCRT::InvalidParameterHandler pInvalidParameter = nullptr;
        ZTCRT::PurecallHandler pPurecall = nullptr;
        ZTCRT::PurecallHandler pPureVirtual = nullptr;
        ZTCRT::NewHandler pNewHandler = nullptr;
        int nNewMode = 0;
        LPTOP_LEVEL_EXCEPTION_FILTER pFilter = nullptr;
        PVOID pVectoredRegistration = nullptr;
    };
    SavedHandlers g_saved;

    void __cdecl OnTerminationSignal(int /*nSignal*/)
    {
        if (ZTSTD_FatalHook pHook = ZTSTD_GetFatalHook())
            pHook();
        ZTSTD_FatalStop();
    }

    void InstallFailureHandlers()
    {
        // A second token must not save our own handlers as the previous ones.
        if (g_saved.bInstalled)
            return;
        g_saved.bInstalled = true;
        g_saved.pInvalidParameter = ZTCRT::SetInvalidParameterHandler(ZTDUMPER::InvalidParameterHook);
        g_saved.pPurecall = ZTCRT::SetPurecallHandler(ZTDUMPER::PurecallHook);
        g_saved.pPureVirtual = ZTCRT::SetPureVirtualHook(ZTDUMPER::PurecallHook);
        g_saved.pFilter = SetUnhandledExceptionFilter(ZTDUMPER::CrashFilter);
        g_saved.pVectoredRegistration = AddVectoredExceptionHandler(1, ZTDUMPER::VectoredHandler);
        g_saved.pNewHandler = ZTCRT::SetNewHandler(ZTDUMPER::AllocationFailureHandler);
        // malloc calls the new-handler too.
        g_saved.nNewMode = ZTCRT::SetNewMode(1);
        // From here a fatal stop's breakpoint reaches the crash filter, which
        // ends the process with exit code 3.
        ZTSTD_SetCrashHandlingInstalled(true);
    }

    void RestoreFailureHandlers()
    {
        if (!g_saved.bInstalled)
            return;
        ZTCRT::SetNewMode(g_saved.nNewMode);
        ZTCRT::SetNewHandler(g_saved.pNewHandler);
        ZTCRT::SetPurecallHandler(g_saved.pPurecall);
        ZTCRT::SetPureVirtualHook(g_saved.pPureVirtual);
        ZTCRT::SetInvalidParameterHandler(g_saved.pInvalidParameter);
        if (g_saved.pVectoredRegistration)
            RemoveVectoredExceptionHandler(g_saved.pVectoredRegistration);
        if (g_saved.pFilter)
            SetUnhandledExceptionFilter(g_saved.pFilter);
        // Dumping is off now and nobody takes the fatal stop's breakpoint any more: exit code 1.
        ZTSTD_SetCrashHandlingInstalled(false);
        g_saved = SavedHandlers();
    }
}

void ZTSTD_AppInitialize()
{
    // No critical-error, fault or open-file boxes: nobody may be there to answer them.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    {
        ZTDUMPER::CUserDumpCS::Hold hold(ZTDUMPER::GetUserDumpCS());
        ZTDUMPER::PrepareDump();
    }
    ZTDUMPER::SetDumperReady(true);

    ZTDUMPER::SetDumpMessageBox(false);
    ZTDUMPER::SetProductName(L"ztcorvanta");
    ZTDUMPER::SetCrashEventId(3);
    ZTSTD_SetFatalHook(ZTDUMPER::TerminateHandler);
    std::set_terminate(ZTDUMPER::TerminateHandler);

    InstallFailureHandlers();

    std::signal(SIGABRT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);

    _set_error_mode(_OUT_TO_STDERR);
    // abort writes no message box or text of its own.
    ZTCRT::SetAbortBehavior(0, _WRITE_ABORT_MSG);

    // Errors from here on are not caught: the handlers above take them.
    ZTSTD_Initialize();
    ZTPAR_Initialize();
    ZTINITMAIN::InitMain_Init();
}

void ZTSTD_AppDeinitialize(ZTSTD_AppToken* pToken)
{
    if (!pToken)
        return;
    ZTINITMAIN::InitMain_Deinit();
    ZTPAR_Deinitialize();
    ZTSTD_Deinitialize();
    ZTDUMPER::SetDumperReady(false);
    ZTDUMPER::SetDumpingEnabled(false);
    // The terminate handler, the signal handlers, the error mode and the
    // abort behaviour stay as set.
    RestoreFailureHandlers();
    delete pToken;
}
