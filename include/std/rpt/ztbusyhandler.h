// The default server-busy handler: traces every denial-of-service event,
// turns an event of the monitored subsystem into a dump and a report, and
// gathers like events for a minute in a timeout store so that each block of
// them is reported once, when it leaves the store.
#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/tmstg/zttimeoutstore.h"

namespace ZTSTD {

class BusyHandler : public ZTBaseQI {
public:
    virtual void OnServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                     const wchar_t* szwDescription, const char* szFile, int nLine,
                                     int nSeverity) = 0;
};

// What a handler given one reports through instead of the global reporter:
// a counted object whose one operation stands for a report.
class ReplacementReporter : public ZTBaseQI {
public:
    virtual void Report() = 0;
};

// One block of like events while it is kept in the store.
class EventsHolder : public ZTTMSG::TimeoutObject {
public:
    virtual void Report() = 0;
};

class DefServerBusyHandlerImpl : public BusyHandler {
public:
    static constexpr long kBlockLifetimeMs = 60000;

    // Keeps the store (a reference of its own; may be null: the process store
    // is used then) and the replacement reporter (not owned; may be null);
    // reads "MonitoredSubsystem" of section "BusyHandler".
    DefServerBusyHandlerImpl(ZTTMSG::TimeoutStore* pStore, ReplacementReporter* pReplacementReporter);
    ~DefServerBusyHandlerImpl() override = default;

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    // Never lets an error out.
    void OnServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode, const wchar_t* szwDescription,
                             const char* szFile, int nLine, int nSeverity) override;

    // The busy-handler entry: hands the event to the registered handler, or
    // only traces when there is none.
    static void ServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                  const wchar_t* szwDescription, const char* szFile, int nLine, int nSeverity);
    // The main start-up's steps: a new handler becomes the registered one and
    // the entry is set; on shut-down the entry is cleared (running calls
    // waited for), then the handler released.
    static void Register();
    static void Unregister();

    // The store key of a block: "ZTSVC_DSBH/<subsystem>/<code>/<severity>".
    static std::wstring BlockKey(const wchar_t* szwSubsystem, const wchar_t* szwCode, int nSeverity);

private:
    CPointer<ZTTMSG::TimeoutStore> m_pStore;
    ReplacementReporter* m_pReplacementReporter;
    std::wstring m_wstrMonitoredSubsystem;
};

// The holders a handler adds; each answers the store's query with false.
// Made as RC objects; a null text counts as empty.
CPointer<EventsHolder> CreateEventsHolder(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                          const wchar_t* szwDescription, const char* szFile, int nLine,
                                          int nSeverity);
// Calls the replacement reporter (which it keeps a reference of) on Report.
CPointer<EventsHolder> CreateEventsHolderMocked(ReplacementReporter* pReplacementReporter);

}  // namespace ZTSTD
