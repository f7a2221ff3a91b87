/*
 * Brings up and takes down the process-wide services of the main start-up. InitMain_Init sets the
 * locale and loads the strings, then forms the event source, which both reporters need, and wraps
 * the general reporter in the socket reporter. InitMain_Deinit removes that wrapper before it
 * destroys the global reporter.
 */
#include "common/ztinitmain.h"

#include <windows.h>

#include <clocale>
#include <locale.h>
#include <string>

#include "common/ztappinit.h"
#include "common/ztcrashstate.h"
#include "common/ztcrthooks.h"
#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/hstd/ztexcptflags.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/ztlocstrings.h"
#include "std/par/ztloadstrings.h"
#include "std/rpt/ztbusyhandler.h"
#include "std/rpt/ztreporter.h"
#include "std/rpt/ztsocketreporter.h"
#include "std/time/ztdbgtime.h"
#include "std/base/ztosversion.h"
#include "std/win32/ztprocargs.h"
#include "std/hstd/zttqpmode.h"

namespace
{
    constexpr wchar_t kProductName[] = L"ztcorvanta";

    // Set by InitMain_Init, read by the reporters' set-up; main thread only.
    std::wstring g_wstrEventSource;

    void SetLocale()
    {
        ZTDUMPER::SetProductName(kProductName);
        SetFileApisToANSI();
        // Must precede setlocale: where the run time has the function, the locale set next applies
        // to this thread alone.
        ZTCRT::ConfigThreadLocale(_ENABLE_PER_THREAD_LOCALE);
        setlocale(LC_ALL, "");
    }

    void SetExceptionFlags()
    {
        // Must run before the major version is read for the default flags.
        ZTSTD_InitOsVersion();
        DWORD dwFlags = ZTINITMAIN::DefaultExceptionFlags(ZTSTD_GetOsMajorVersion());
        int argc = 0;
        wchar_t** argvW = nullptr;
        char** argvA = nullptr;
        if (!ZTSTD_GetProcessArgs(argc, argvW, argvA))
            ZTSTD_FatalStop();
        ZTSTD_GetExceptionFlags(argc, argvW, dwFlags);
        // Both defaults, 5 and 4, have bit 2 clear, so the message boxes go off here unless
        // ZTSTD_GetExceptionFlags sets that bit.
        ZTDUMPER::SetDumpMessageBox((dwFlags & 2) != 0);
    }

    void InstallSocketReporter(const wchar_t* szwEventSource)
    {
        ZTSTD_ASSERT_AT(szwEventSource && *szwEventSource, "szwEventSource && *szwEventSource",
                        "std/rpt/globalsocketreporter", 273);
        // The pointer keeps ownership until the global place is seen to hold the reporter; if it
        // was not taken, the reporter is destroyed on leaving.
        ZTSTD::CAutoPtr<ZTGSR::SocketReporter> pReporter(new ZTGSR::SocketReporter(szwEventSource));
        ZTSTD_SetGlobalReporter(pReporter.Get());
        // The global place owns it from now on; the shut-down destroys it.
        if (ZTSTD_GetGlobalReporter() == pReporter.Get())
            pReporter.Detach();
    }

    // Its destructor hands the place back to the reporter it wraps.
    void RemoveSocketReporter()
    {
        // A global reporter of another type makes the cast null, and deleting null does nothing.
        delete dynamic_cast<ZTGSR::SocketReporter*>(ZTSTD_GetGlobalReporter());
    }
}

std::wstring ZTINITMAIN::GetEventSource()
{
    return g_wstrEventSource;
}

uint32_t ZTINITMAIN::DefaultExceptionFlags(unsigned int nWindowsMajorVersion)
{
    return nWindowsMajorVersion > 4 ? 5 : 4;
}

void ZTINITMAIN::InitMain_Init()
{
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTINITMAIN", "ZTINITMAIN::InitMain_Init", 1);
    SetLocale();
    ZTSTD::LoadStrings();
    // Needed by both reporter set-ups below, so it is formed before either runs.
    g_wstrEventSource = kProductName + ZTSTD_GetLlSuffixForNames();
    ZTSTD::SetupGlobalReporter(g_wstrEventSource.c_str());
    ZTSTD::DefServerBusyHandlerImpl::Register();
    SetExceptionFlags();
    ZTSTD_LoadTqpMode();
    InstallSocketReporter(g_wstrEventSource.c_str());
    ZTSTD_OTRC_Initialize();
}

void ZTINITMAIN::InitMain_Deinit()
{
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTINITMAIN", "ZTINITMAIN::InitMain_Deinit", 1);
    ZTSTD_EmptyLocalizedStrings();  // a missing lock stops the process
    ZTSTD::DefServerBusyHandlerImpl::Unregister();
    // Goes before ZTSTD_DestroyGlobalReporter, which then finds the wrapped reporter back in the
    // global place.
    RemoveSocketReporter();
    ZTSTD_OTRC_Deinitialize();
    ZTSTD_DestroyGlobalReporter();
}
