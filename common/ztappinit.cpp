#include "common/ztappinit.h"

#include <windows.h>

#include "std/hstd/ztinit.h"

namespace
{
    // Steps of the crash handling, which is not built yet. Each does nothing for now.
    void PrepareCrashDump() {}
    void SetCrashFacts() {}
    void InstallFailureHandlers() {}
    void InstallSignalHandlers() {}
    void SetRuntimeErrorModes() {}
    void DisableCrashDumps() {}
    void RestoreFailureHandlers() {}
}

void ZTSTD_AppInitialize()
{
    // No critical-error, fault or open-file boxes: nobody may be there to answer them.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    PrepareCrashDump();
    SetCrashFacts();
    InstallFailureHandlers();
    InstallSignalHandlers();
    SetRuntimeErrorModes();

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
    DisableCrashDumps();
    RestoreFailureHandlers();
    delete pToken;
}
