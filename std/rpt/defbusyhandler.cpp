/*
 * Handles server-busy events and groups equal ones into blocks, so that a burst leaves one entry
 * in a timeout store. Register publishes a handler and then the static entry, which forwards each
 * event to that handler. The handler traces the event, reports it at once if it matches a
 * configured setting, and looks up its key in the store. A key already present ends the work;
 * otherwise a new events holder is added under it for a limited time. Unregister clears the entry
 * before it lets the handler go.
 */
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "std/base/cpointer.h"
#include "std/conf/ztconfigflags.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"
#include "std/hstd/ztusageguards.h"
#include "std/rpt/ztbusyhandler.h"
#include "std/rpt/ztreport.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

constexpr const wchar_t* kModule = L"ZTSVC_DSBH";
constexpr const char* kOnBusy = "ZTSTD::DefServerBusyHandlerImpl::OnServerBusyHandler";
constexpr DWORD kDiagnosticRequest = 0x22849FDF;
// Raised by a store whose key another thread took meanwhile.
constexpr int kKeyTaken1 = 1208;
// Treated just like kKeyTaken1: either code means the block already exists.
constexpr int kKeyTaken2 = 1224;

// The registered handler, one reference. Set before the entry and released
// only after the entry is cleared under the start-up guard, so the entry
// reads it without a lock.
std::atomic<ZTSTD::DefServerBusyHandlerImpl*> g_pHandler{nullptr};

// Called before the block lookup, so a matching event is reported each time, even when its block
// is already running.
void ReportMonitored(const wchar_t* szwSubsystem, const wchar_t* szwCode, const wchar_t* szwDescription,
                     const char* szFile, int nLine) {
    // Flushed first, so that the trace lines written so far are out before the exception is
    // raised.
    if (ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer())
        pTracer->Flush();
    // The crash handler writes a "diag" dump and lets execution go on.
    RaiseException(kDiagnosticRequest, 0, 0, nullptr);
    // Reached only if a handler resumes the exception above; its flags of 0 make that possible.
    std::wstring wstrText;
    ZTSTD_FormatInsertsV(wstrText,
                         L"Monitored subsystem exception. Subsystem='%1', Code='%2', Descr='%3', file='%4', line='%5'",
                         {szwSubsystem, szwCode, szwDescription, ZTSTD_WideFromAnsi(szFile).Get(),
                          std::to_wstring(nLine)});
    ZTSTD_Report(wstrText.c_str(), -1, kModule, "std/rpt/defbusyhandler", 259, 4);
}

}  // namespace

ZTSTD::DefServerBusyHandlerImpl::DefServerBusyHandlerImpl(ZTTMSG::TimeoutStore* pStore,
                                                         ReplacementReporter* pReplacementReporter)
    : m_pReplacementReporter(pReplacementReporter) {
    // The caller keeps its own reference. Attach takes one over without adding it, so AddRef has
    // to come first.
    if (pStore) {
        pStore->AddRef();
        m_pStore.Attach(pStore);
    }
    // Read once here: a later change of the setting reaches only handlers created after it.
    m_wstrMonitoredSubsystem = ZTSTD_CreateCoreConfigFlags0(L"BusyHandler")->LoadFlag(L"MonitoredSubsystem", L"");
}

bool ZTSTD::DefServerBusyHandlerImpl::QueryInterface(const char* szInterface, void** ppObject) {
    // The cast selects the BusyHandler base before the pointer becomes void*, so the address
    // handed out fits that interface.
    return QueryInterfaceTable(szInterface, ppObject, this, {{"ZTSTD::BusyHandler", static_cast<BusyHandler*>(this)}});
}

// Events with the same subsystem, code and severity share a block; description, file and line play
// no part. Subsystem "A", code "7" and severity 2 give "ZTSVC_DSBH/A/7/2", and a null text leaves
// its place empty.
std::wstring ZTSTD::DefServerBusyHandlerImpl::BlockKey(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                                       int nSeverity) {
    std::wstring wstrKey = L"ZTSVC_DSBH/";
    wstrKey += ZTSTD_NonNullText(szwSubsystem);
    wstrKey += L'/';
    wstrKey += ZTSTD_NonNullText(szwCode);
    wstrKey += L'/';
    wstrKey += std::to_wstring(nSeverity);
    return wstrKey;
}

void ZTSTD::DefServerBusyHandlerImpl::OnServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                                          const wchar_t* szwDescription, const char* szFile,
                                                          int nLine, int nSeverity) {
    try {
        // Nulls are replaced up front because the trace, the comparison and the holder below all
        // use these texts.
        szwSubsystem = ZTSTD_NonNullText(szwSubsystem);
        szwCode = ZTSTD_NonNullText(szwCode);
        szwDescription = ZTSTD_NonNullText(szwDescription);
        szFile = ZTSTD_NonNullText(szFile);
        ZTSTDTRC::Trace(1, szwSubsystem,
                        L"Denial of service event occured at %hs@%d, code='%ls', description='%ls', severity=%d",
                        szFile, nLine, szwCode, szwDescription, nSeverity);
        // An empty code matches while the setting is empty.
        if (m_wstrMonitoredSubsystem == szwCode)
            ReportMonitored(szwSubsystem, szwCode, szwDescription, szFile, nLine);

        // Without an injected store, which is how Register creates the handler, the shared store
        // is fetched anew for each event and not kept in m_pStore.
        CPointer<ZTTMSG::TimeoutStore> pStore = m_pStore;
        if (!pStore)
            ZTTMSG_GetTimeoutStore(&pStore);
        const std::wstring wstrKey = BlockKey(szwSubsystem, szwCode, nSeverity);

        CPointer<ZTTMSG::TimeoutObject> pFound;
        bool bMissing = false;
        try {
            // A missing key is signalled by an exception, so the NotFound caught below is the
            // normal path for the first event of a block.
            pStore->Find(wstrKey.c_str(), &pFound);
        } catch (...) {
            CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(4, kModule, kOnBusy));
            // Any other error is passed on; Detach gives up the local reference so that it is not
            // released twice.
            if (!ZTERR_IsStdError(pError, ZTSTD_ERR::NotFound))
                ZTERR_RethrowError(pError.Detach());
            bMissing = true;
        }
        // The store is keyed by plain text, so the object found is checked by its interface name
        // before it counts as a block.
        if (!bMissing) {
            // The event belongs to the block found; its holder keeps the first event's data.
            if (!pFound || std::strcmp(ZTSTD_NonNullText(pFound->GetInterfaceName()), "ZTSTD::EventsHolder") != 0)
                ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::InvalidHandle, nullptr);
            return;
        }

        // The injected reporter selects the mocked holder, which receives none of the event's
        // data.
        CPointer<EventsHolder> pHolder =
            m_pReplacementReporter
                ? CreateEventsHolderMocked(m_pReplacementReporter)
                : CreateEventsHolder(szwSubsystem, szwCode, szwDescription, szFile, nLine, nSeverity);
        try {
            // No lock spans Find and Add, so two threads can both miss the key. The one that comes
            // second gets a key-taken error, and its unused holder is released with pHolder.
            pStore->Add(pHolder, kBlockLifetimeMs, wstrKey.c_str());
        } catch (...) {
            CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(4, kModule, kOnBusy));
            // Another thread started the block meanwhile: this event is in it.
            if (!ZTERR_IsStdError(pError, kKeyTaken1) && !ZTERR_IsStdError(pError, kKeyTaken2))
                ZTERR_RethrowError(pError.Detach());
        }
    } ZTERR_CATCH_TRACE(5, kModule, kOnBusy)
}

// The static function installed as the entry. Without a handler the event is dropped and only a
// trace line remains.
void ZTSTD::DefServerBusyHandlerImpl::ServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                                        const wchar_t* szwDescription, const char* szFile,
                                                        int nLine, int nSeverity) {
    if (DefServerBusyHandlerImpl* pHandler = g_pHandler.load()) {
        pHandler->OnServerBusyHandler(szwSubsystem, szwCode, szwDescription, szFile, nLine, nSeverity);
        return;
    }
    ZTSTDTRC::Trace(4, kModule,
                    L"%hs: Attempt to call uninitialized OnServerBusyHandler -- forgot to call "
                    L"ZTSTD_DefaultServerBusyHandlerRegister ?",
                    "ZTSTD::DefServerBusyHandlerImpl::ServerBusyHandler");
}

void ZTSTD::DefServerBusyHandlerImpl::Register() {
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(kModule, "ZTSTD::DefServerBusyHandlerImpl::Register", 3);
    // May be called again: the new handler replaces the old one, whose reference is released at
    // the end. The two nulls select the shared store and the real events holder.
    DefServerBusyHandlerImpl* pOld = g_pHandler.exchange(new RcClassImpl<DefServerBusyHandlerImpl>(nullptr, nullptr));
    // Setting the entry waits for running calls, which may still use the old one.
    ZTSTD_SetServerBusyHandlerEntry(&DefServerBusyHandlerImpl::ServerBusyHandler);
    if (pOld)
        pOld->Release();
}

// Works in the reverse order of Register. Clearing the entry first waits for running calls and
// keeps new ones out, so the release below cannot take the handler away from a call in progress. A
// repeated call finds no handler and releases nothing.
void ZTSTD::DefServerBusyHandlerImpl::Unregister() {
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(kModule, "ZTSTD::DefServerBusyHandlerImpl::Unregister", 3);
    ZTSTD_SetServerBusyHandlerEntry(nullptr);
    if (DefServerBusyHandlerImpl* pOld = g_pHandler.exchange(nullptr))
        pOld->Release();
}
