/*
 * Makes reference-counted holders that report a blocked operation when they are removed from their
 * store. ZTTMSG_OnRemoved goes to the shared ReportMeasured, which times the virtual Report and
 * traces what it throws. The ordinary holder formats its stored details and passes them to
 * ZTSTD_Report, while the mocked one calls a supplied ReplacementReporter. Both are built by
 * MakeHolder, which turns a failed allocation into a framework error.
 */
#include <new>
#include <string>

#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"
#include "std/rpt/ztbusyhandler.h"
#include "std/rpt/ztreport.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

constexpr const wchar_t* kModule = L"ZTSVC_DSBH";
constexpr const char* kHolderInterface = "ZTSTD::EventsHolder";

class EventsHolderBase : public ZTSTD::EventsHolder {
public:
    bool QueryInterface(const char* szInterface, void** ppObject) override {
        return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this,
                                          {{kHolderInterface, static_cast<ZTSTD::EventsHolder*>(this)}});
    }
    const char* GetInterfaceName() override { return kHolderInterface; }
    bool ZTTMSG_RenewOnFind() override { return false; }

protected:
    // The block leaves the store: a report it cannot make is lost, traced.
    void ReportMeasured(const char* szFunction) noexcept {
        // The measurer sits outside the try, so its scope also covers the handling of an
        // exception. The catch is needed because an exception leaving this noexcept method would
        // end the process.
        ZTDBG::CDbgTimeMeasurer3 timeMeasurer(kModule, szFunction, 1);
        try {
            Report();
        }
        ZTERR_CATCH_TRACE(5, kModule, szFunction)
    }
};

}  // namespace

namespace ZTSTD {

// Keeps its own copies of all texts, because the report is made at removal, when the pointers
// given at creation may no longer be valid. Null texts are stored as empty ones.
class EventsHolderImpl : public EventsHolderBase {
public:
    EventsHolderImpl(const wchar_t* szwSubsystem, const wchar_t* szwCode, const wchar_t* szwDescription,
                     const char* szFile, int nLine, int nSeverity)
        : m_wstrSubsystem(ZTSTD_NonNullText(szwSubsystem)),
          m_wstrCode(ZTSTD_NonNullText(szwCode)),
          m_wstrDescription(ZTSTD_NonNullText(szwDescription)),
          m_strFile(ZTSTD_NonNullText(szFile)),
          m_nLine(nLine),
          m_nSeverity(nSeverity) {}

    void ZTTMSG_OnRemoved(const wchar_t* /*szwKey*/, bool /*bExpired*/) override {
        ReportMeasured("ZTSTD::EventsHolderImpl::ZTTMSG_OnRemoved");
    }

    void Report() override {
        std::wstring wstrText;
        // Insert %4 is the data marker, so a reporter that splits at it, as the event log one
        // does, shows the sentence up to the subid as the message and moves the file and line into
        // the data. The temporary wide file name lives until the end of this full expression, long
        // enough for the call to read it.
        ZTSTD_FormatInsertsV(wstrText,
                             L"Administration server was unable to perform operation because of high server load: "
                             L"Subsystem: '%1', id: '%2', subid: '%3'. %4 %5@%6",
                             {m_wstrSubsystem, m_wstrCode, m_wstrDescription, ZTSTD_REPORT_DATA_MARKER,
                              ZTSTD_WideFromAnsi(m_strFile.c_str()).Get(), std::to_wstring(m_nLine)});
        ZTSTDTRC::Trace(4, kModule,
                        L"Reporting events block: description=%ls, subsystem=%ls, file=%hs, line=%d, severity=%d",
                        wstrText.c_str(), m_wstrSubsystem.c_str(), m_strFile.c_str(), m_nLine, m_nSeverity);
        // The id is always 3, and the subsystem doubles as the component. The result is ignored,
        // so with no reporter installed only the trace above remains.
        ZTSTD_Report(wstrText.c_str(), 3, m_wstrSubsystem.c_str(), m_strFile.c_str(), m_nLine, m_nSeverity);
    }

private:
    std::wstring m_wstrSubsystem;
    std::wstring m_wstrCode;
    std::wstring m_wstrDescription;
    std::string m_strFile;
    int m_nLine;
    int m_nSeverity;
};

// Builds no text of its own; with a null ReplacementReporter its report does nothing.
class EventsHolderMockedImpl : public EventsHolderBase {
public:
    explicit EventsHolderMockedImpl(ReplacementReporter* pReplacementReporter) {
        // Attach takes over a reference without adding one, so the holder's own must be added
        // first; without it the later release would use up the caller's.
        if (pReplacementReporter)
            pReplacementReporter->AddRef();
        m_pReplacementReporter.Attach(pReplacementReporter);
    }

    void ZTTMSG_OnRemoved(const wchar_t* /*szwKey*/, bool /*bExpired*/) override {
        ReportMeasured("ZTSTD::EventsHolderMockedImpl::ZTTMSG_OnRemoved");
    }

    void Report() override {
        if (m_pReplacementReporter)
            m_pReplacementReporter->Report();
    }

private:
    CPointer<ReplacementReporter> m_pReplacementReporter;
};

}  // namespace ZTSTD

namespace {

template <class T, class... A>
ZTSTD::CPointer<ZTSTD::EventsHolder> MakeHolder(A&&... args) {
    // The nothrow form covers only the memory of the holder itself and yields null, which is
    // turned into an OutOfMemory error below. An exception from the constructor, such as a failed
    // string copy, still passes through as it is.
    ZTSTD::EventsHolder* pHolder = new (std::nothrow) ZTSTD::RC<T>(std::forward<A>(args)...);
    if (!pHolder)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return ZTSTD::CPointer<ZTSTD::EventsHolder>(pHolder);
}

}  // namespace

ZTSTD::CPointer<ZTSTD::EventsHolder> ZTSTD::CreateEventsHolder(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                                               const wchar_t* szwDescription, const char* szFile,
                                                               int nLine, int nSeverity) {
    return MakeHolder<EventsHolderImpl>(szwSubsystem, szwCode, szwDescription, szFile, nLine, nSeverity);
}

ZTSTD::CPointer<ZTSTD::EventsHolder> ZTSTD::CreateEventsHolderMocked(ReplacementReporter* pReplacementReporter) {
    return MakeHolder<EventsHolderMockedImpl>(pReplacementReporter);
}
