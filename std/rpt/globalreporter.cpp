#include "std/rpt/ztreporter.h"

#include <atomic>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztusageguards.h"
#include "std/rpt/ztreport.h"
#include "std/time/ztdbgtime.h"

namespace {

// Changed only while the reporter usage guard is disallowed and unused, so a
// report that entered the guard sees one reporter for its whole call.
std::atomic<ZTSTD::Reporter*> g_pGlobalReporter{nullptr};

// The event-log reporter made by SetupGlobalReporter; guarded by global CS1.
ZTSTD::CAutoPtr<ZTSTD::DefaultGlobalReporterImpl> g_pEventLogReporter;

ZTSTD::CPointer<ZTSTD::CriticalSection> GlobalCS1() {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pCS;
    ZTSTD_GetGlobalCS1(&pCS);
    return pCS;
}

}  // namespace

void ZTSTD_SetGlobalReporter(ZTSTD::Reporter* pReporter) {
    // The framework's stop takes down what was installed here.
    ZTSTD_SetReporterResetHook(ZTSTD_DestroyGlobalReporter);
    ZTSTD::ObjectLock* pGuard = ZTSTD::GetReporterGuard();
    if (!pGuard)
        return;
    pGuard->Disallow();
    pGuard->WaitUnused();
    g_pGlobalReporter.store(pReporter);
    pGuard->Allow();
}

ZTSTD::Reporter* ZTSTD_GetGlobalReporter() { return g_pGlobalReporter.load(); }

void ZTSTD_DestroyGlobalReporter() {
    ZTSTD_SetGlobalReporter(nullptr);
    // Without the guard no report can run: the start-up clears it directly.
    if (!ZTSTD::GetReporterGuard())
        g_pGlobalReporter.store(nullptr);
    ZTSTD::CAutoPtr<ZTSTD::DefaultGlobalReporterImpl> pOld;
    {
        ZTSTD::AutoCriticalSection acs(GlobalCS1());
        pOld.Attach(g_pEventLogReporter.Detach());
    }
}

void ZTSTD::SetupGlobalReporter(const wchar_t* szwEventSource) {
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSVC", "ZTSTD::SetupGlobalReporter", 4);
    ZTSTD::CAutoPtr<DefaultGlobalReporterImpl> pNew(new DefaultGlobalReporterImpl(szwEventSource));
    ZTSTD_SetGlobalReporter(pNew.Get());
    // The replaced one dies outside the lock: closing its log may take time.
    ZTSTD::CAutoPtr<DefaultGlobalReporterImpl> pOld;
    {
        ZTSTD::AutoCriticalSection acs(GlobalCS1());
        pOld.Attach(g_pEventLogReporter.Detach());
        g_pEventLogReporter.Attach(pNew.Detach());
    }
}

bool ZTSTD_Report(const wchar_t* szwText, int nId, const wchar_t* szwComponent, const char* szFile, int nLine,
                  int nSeverity) {
    ZTSTD::ObjectLock* pGuard = ZTSTD::GetReporterGuard();
    if (!pGuard)
        return false;
    bool bReported = false;
    try {
        ZTSTD::ObjectLock::Guard use(*pGuard);
        if (!use.IsEntered())
            return false;
        if (ZTSTD::Reporter* pReporter = g_pGlobalReporter.load()) {
            pReporter->Report(szwText, nId, szwComponent, szFile, nLine, nSeverity);
            bReported = true;
        }
    }
    ZTSTD_CATCH_TRACE_TWICE(1, L"ZTSTD", "ZTSTD_Report")
    return bReported;
}
