#include "std/hstd/ztusageguards.h"

#include <atomic>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

// Published and withdrawn only under the initialisation lock; read by users
// without it. A user may have loaded the pointer just before the withdrawal
// and enter after it, so a guard object is never deleted: it is disallowed,
// which refuses that late user, and reused by the next start.
struct GuardSlot {
    std::atomic<ZTSTD::ObjectLock*> m_pPublished{nullptr};
    ZTSTD::ObjectLock* m_pKept = nullptr;
};
GuardSlot g_dataRootGuard;
GuardSlot g_reporterGuard;
GuardSlot g_startupGuard;

// Written only while the data-root guard is disallowed and unused.
std::wstring g_wstrDefaultDataRoot;

std::atomic<ZTSTD_ReporterResetFn> g_pReporterReset{nullptr};

// Written only while the start-up guard is disallowed and unused.
std::atomic<ZTSTD_ServerBusyHandlerFn> g_pBusyHandlerEntry{nullptr};

void CreateAllowed(GuardSlot& slot) {
    if (!slot.m_pKept)
        slot.m_pKept = new ZTSTD::ObjectLock;
    slot.m_pKept->Allow();
    slot.m_pPublished.store(slot.m_pKept);
}

// Lets the users inside finish before the guard is withdrawn.
void DestroyAfterUsers(GuardSlot& slot) {
    ZTSTD::ObjectLock* pGuard = slot.m_pPublished.load();
    if (!pGuard)
        return;
    pGuard->Disallow();
    pGuard->WaitUnused();
    slot.m_pPublished.store(nullptr);
}

// The change runs with no user inside; the guard is allowed again afterwards.
template <class F>
void ChangeUnderGuard(ZTSTD::ObjectLock* pGuard, F change) {
    if (!pGuard)
        ZTSTD_FatalStop();
    pGuard->Disallow();
    pGuard->WaitUnused();
    change();
    pGuard->Allow();
}

}  // namespace

ZTSTD::ObjectLock* ZTSTD::GetDataRootGuard() { return g_dataRootGuard.m_pPublished.load(); }
ZTSTD::ObjectLock* ZTSTD::GetReporterGuard() { return g_reporterGuard.m_pPublished.load(); }
ZTSTD::ObjectLock* ZTSTD::GetStartupGuard() { return g_startupGuard.m_pPublished.load(); }

void ZTSTD_CreateDataRootGuard() { CreateAllowed(g_dataRootGuard); }
// A user may still be inside (another thread reading the data root or calling
// the busy-handler entry): it leaves before its guard goes.
void ZTSTD_ReleaseDataRootGuard() { DestroyAfterUsers(g_dataRootGuard); }
void ZTSTD_CreateReporterGuard() { CreateAllowed(g_reporterGuard); }
void ZTSTD_ReleaseReporterGuard() { DestroyAfterUsers(g_reporterGuard); }
void ZTSTD_CreateStartupGuard() { CreateAllowed(g_startupGuard); }
void ZTSTD_ReleaseStartupGuard() { DestroyAfterUsers(g_startupGuard); }

void ZTSTD_SetReporterResetHook(ZTSTD_ReporterResetFn pHook) { g_pReporterReset.store(pHook); }

void ZTSTD_ResetReporters() {
    if (ZTSTD_ReporterResetFn pReset = g_pReporterReset.load())
        pReset();
}

void ZTSTD_SetDefaultDataRoot(const wchar_t* szwRootDir) {
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ZTSTD", "ZTSTD_SetDefaultDataRoot", 1);
    const wchar_t* szwRoot = szwRootDir ? szwRootDir : L"";
    ZTSTDTRC::Trace(1, L"ZTSTD", L"szwRootDir=%ls\n", szwRoot);

    ZTSTD::CPointer<ZTSTD::CriticalSection> pCS;
    ZTSTD_GetGlobalCS1(&pCS);
    ZTSTD::AutoCriticalSection lock(pCS);
    ChangeUnderGuard(g_dataRootGuard.m_pPublished.load(), [szwRoot] { g_wstrDefaultDataRoot = szwRoot; });
}

std::wstring ZTSTD_GetDefaultDataRoot() {
    ZTSTD::ObjectLock* pGuard = g_dataRootGuard.m_pPublished.load();
    if (!pGuard)
        ZTSTD_THROW_INIT_IN_PROGRESS();
    ZTSTD::ObjectLock::Guard use(*pGuard);
    if (!use.IsEntered())
        ZTSTD_THROW_INIT_IN_PROGRESS();
    return g_wstrDefaultDataRoot;
}

void ZTSTD_SetServerBusyHandlerEntry(ZTSTD_ServerBusyHandlerFn pEntry) {
    ChangeUnderGuard(g_startupGuard.m_pPublished.load(), [pEntry] { g_pBusyHandlerEntry.store(pEntry); });
}

ZTSTD_ServerBusyHandlerFn ZTSTD_GetServerBusyHandlerEntry() { return g_pBusyHandlerEntry.load(); }

bool ZTSTD_CallServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode, const wchar_t* szwDescription,
                                 const char* szFile, int nLine, int nSeverity) {
    ZTSTD::ObjectLock* pGuard = g_startupGuard.m_pPublished.load();
    if (!pGuard)
        return false;
    ZTSTD::ObjectLock::Guard use(*pGuard);
    if (!use.IsEntered())
        return false;
    ZTSTD_ServerBusyHandlerFn pEntry = g_pBusyHandlerEntry.load();
    if (!pEntry)
        return false;
    pEntry(szwSubsystem, szwCode, szwDescription, szFile, nLine, nSeverity);
    return true;
}
