/*
 * Writes reports to the trace and, when a log handle could be opened, to the Windows event log.
 * Report traces the text twice at a level taken from the severity, then FullText adds component,
 * id and position, and SplitAtMarker divides the result into a message string and binary event
 * data. The write goes through the replaceable function from ZTSTD_GetReportEventFn. Failures
 * after the two traces are caught and traced, so they do not reach the caller.
 */
#include <string>
#include <string_view>

#include "std/base/cpointer.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztenvmodes.h"
#include "std/hstd/ztllsuffix.h"
#include "std/rpt/zteventlogsink.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztreporter.h"
#include "std/trc/trace.h"

namespace {

int TraceLevelOfSeverity(int nSeverity) {
    switch (nSeverity) {
    case ZTSTD_RPT_INFO:
        return 3;
    case ZTSTD_RPT_WARNING:
        return 2;
    case ZTSTD_RPT_ERROR:
    case ZTSTD_RPT_ERROR2:
        return 1;
    default:
        return 4;
    }
}

// Both error severities give the same event type here; Report tells them apart by category, 2 for
// ZTSTD_RPT_ERROR2 and 1 for the rest.
WORD EventTypeOfSeverity(int nSeverity) {
    switch (nSeverity) {
    case ZTSTD_RPT_INFO:
        return EVENTLOG_INFORMATION_TYPE;
    case ZTSTD_RPT_WARNING:
        return EVENTLOG_WARNING_TYPE;
    case ZTSTD_RPT_ERROR:
    case ZTSTD_RPT_ERROR2:
        return EVENTLOG_ERROR_TYPE;
    default:
        return EVENTLOG_SUCCESS;
    }
}

// The text, the marker (or "; " after one the text brings), the component,
// the id when above 1 and the source position when there is one.
std::wstring FullText(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent, const char* szFile,
                      int nLine) {
    std::wstring wstrFull = ZTSTD_NonNullText(szwText);
    wstrFull += wstrFull.find(ZTSTD_REPORT_DATA_MARKER) == std::wstring::npos ? ZTSTD_REPORT_DATA_MARKER : L"; ";
    wstrFull += L"[";
    wstrFull += ZTSTD_NonNullText(szwComponent);
    wstrFull += L"]";
    if (nId > 1)
        wstrFull += L"[ID=" + std::to_wstring(nId) + L"]";
    if (szFile && *szFile) {
        const ZTSTD_WideFromAnsi wstrFile(szFile);
        wstrFull += L" ";
        wstrFull += ZTSTD_NonNullText(wstrFile.Get());
        wstrFull += L"@" + std::to_wstring(nLine);
    }
    return wstrFull;
}

// Message before the first marker; data after it, with later markers removed.
void SplitAtMarker(const std::wstring& wstrFull, std::wstring& wstrMessage, std::wstring& wstrData) {
    constexpr std::wstring_view wstrMarker = ZTSTD_REPORT_DATA_MARKER;
    const size_t nFirst = wstrFull.find(wstrMarker);
    if (nFirst == std::wstring::npos) {
        wstrMessage = wstrFull;
        wstrData.clear();
        return;
    }
    wstrMessage = wstrFull.substr(0, nFirst);
    wstrData.clear();
    size_t nFrom = nFirst + wstrMarker.size();
    // Each pass appends the piece between two markers, and the append after the loop takes the
    // tail. With M as the marker, "aMbMc" gives the message "a", then "b" from the loop and "c"
    // from the tail, so the data is "bc".
    for (size_t nNext; (nNext = wstrFull.find(wstrMarker, nFrom)) != std::wstring::npos;
         nFrom = nNext + wstrMarker.size())
        wstrData.append(wstrFull, nFrom, nNext - nFrom);
    wstrData.append(wstrFull, nFrom, std::wstring::npos);
}

// In a hosted mode the suffix replaces the given source name altogether, though the constructor
// still keeps the given name in m_wstrEventSource.
std::wstring LogName(const wchar_t* szwEventSource) {
    if (ZTSTD_GetHostedMode() != 0)
        return ZTSTD_GetLlSuffix();
    return ZTSTD_NonNullText(szwEventSource);
}

}  // namespace

ZTSTD::DefaultGlobalReporterImpl::DefaultGlobalReporterImpl(const wchar_t* szwEventSource)
    : m_wstrEventSource(ZTSTD_NonNullText(szwEventSource)) {
    // A log that cannot be opened leaves the reports in the trace only.
    m_hEventLog.Reset(OpenEventLogW(nullptr, LogName(szwEventSource).c_str()));
}

void ZTSTD::DefaultGlobalReporterImpl::Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent,
                                              const char* szFile, int nLine, int nSeverity) {
    const int nLevel = TraceLevelOfSeverity(nSeverity);
    const wchar_t* szwSafeText = ZTSTD_NonNullText(szwText);
    ZTSTDTRC::Trace(nLevel, ZTSTD_NonNullText(szwComponent), L"%ls\n\t%hs@%d", szwSafeText,
                    ZTSTD_NonNullText(szFile), nLine);
    ZTSTDTRC::Trace(nLevel, L"ZTSVC", L"%ls", szwSafeText);
    try {
        std::wstring wstrMessage;
        std::wstring wstrData;
        SplitAtMarker(FullText(szwText, nId, szwComponent, szFile, nLine), wstrMessage, wstrData);
        if (!m_hEventLog)
            return;
        LPCWSTR aszwStrings[1] = {wstrMessage.c_str()};
        // An id of -1 is logged as event 3; other ids pass through unchanged.
        const DWORD dwEventId = nId == -1 ? 3 : static_cast<DWORD>(nId);
        const WORD wCategory = nSeverity == ZTSTD_RPT_ERROR2 ? 2 : 1;
        // The size is in bytes without a terminator: 10 characters make 20 bytes.
        const DWORD cbData = static_cast<DWORD>(wstrData.size() * sizeof(wchar_t));
        if (!ZTSTD_GetReportEventFn()(m_hEventLog.Get(), EventTypeOfSeverity(nSeverity), wCategory, dwEventId,
                                      nullptr, 1, cbData, aszwStrings, cbData ? wstrData.data() : nullptr))
            ZTSTD_THROW_LAST_ERROR_UNMAPPED_AT("std/rpt/globalreporter", 287);
    }
    // A report that cannot be written is lost: reporting must never fail its caller.
    ZTSTD_CATCH_TRACE_TWICE(4, L"ZTSVC", "ZTSTD::DefaultGlobalReporterImpl::Report")
}
