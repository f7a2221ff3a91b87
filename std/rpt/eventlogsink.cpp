/*
 * Holds the function that writes events, in an atomic; setting null restores ReportEventW, so the
 * getter never returns null.
 */
#include "std/rpt/zteventlogsink.h"

#include <atomic>

namespace {
std::atomic<ZTSTD_ReportEventFn> g_pReportEvent{&::ReportEventW};
}  // namespace

ZTSTD_ReportEventFn ZTSTD_SetReportEventFn(ZTSTD_ReportEventFn pFn) {
    return g_pReportEvent.exchange(pFn ? pFn : &::ReportEventW);
}

ZTSTD_ReportEventFn ZTSTD_GetReportEventFn() { return g_pReportEvent.load(); }
