/*
 * Words a crash as one line of text and hands it to a replaceable sink, by default the Windows
 * event log. Formatting and reporting are separate steps: the caller formats into its own buffer,
 * then passes a text on to be reported under the product name and event id held in the crash
 * state. The sink pointer is the only state here that changes, and it is atomic so that it can be
 * replaced while another thread reports. The code works with a constant table and caller buffers
 * instead of containers, as it runs in a process that has already failed.
 */
#include "common/ztcrashevent.h"

#include <atomic>
#include <cwchar>

#include "common/ztcrashstate.h"
#include "std/base/ztunique.h"

namespace ZTDUMPER {
namespace {

struct CodeName {
    DWORD dwCode;
    const char* szName;
};

// Searched from the front by exact code, so the order of rows has no meaning. A code without a row
// is shown as "?".
constexpr CodeName c_codeNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_GUARD_PAGE, "EXCEPTION_GUARD_PAGE"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "EXCEPTION_SINGLE_STEP"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
    {EXCEPTION_INVALID_HANDLE, "EXCEPTION_INVALID_HANDLE"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_INVALID_DISPOSITION, "EXCEPTION_INVALID_DISPOSITION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "EXCEPTION_FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "EXCEPTION_FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "EXCEPTION_FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "EXCEPTION_FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
};

void __cdecl EventLogSink(const wchar_t* szwSource, WORD wType, WORD wCategory, DWORD dwEventId,
                          const wchar_t* szwText) {
    // A null server name means the local machine. The log is opened anew for each entry, so no
    // handle has to be kept ready before a crash.
    ZTSTD::UniqueEventLog log(OpenEventLogW(nullptr, szwSource));
    if (!log)
        return;  // no log: only this part of the handling is dropped
    const wchar_t* aszwStrings[1] = {szwText};
    // A failed write drops the entry only; the crash handling goes on.
    ReportEventW(log.Get(), wType, wCategory, dwEventId, nullptr, 1, 0, aszwStrings, nullptr);
}

// Never null: it starts with the default, and SetCrashEventSink turns null into the default.
// ReportCrashEvent relies on this and calls it without a check.
std::atomic<CrashEventSink> g_pSink{EventLogSink};

}  // namespace

const char* ExceptionCodeName(DWORD dwCode) {
    for (const CodeName& entry : c_codeNames)
        if (entry.dwCode == dwCode)
            return entry.szName;
    return "?";
}

void FormatCrashEventText(const EXCEPTION_RECORD* pRecord, DWORD dwThreadId, DWORD dwProcessId,
                          const wchar_t* szwModuleName, wchar_t* pBuffer, size_t nCapacity) {
    // With no room there is no place even for the terminator, and nCapacity - 1 would wrap round
    // to a huge count.
    if (!nCapacity)
        return;
    // A null record is allowed and reads as code 0 at address 0, which gives "Unhandled exception
    // 0x0 (?)".
    const DWORD dwCode = pRecord ? pRecord->ExceptionCode : 0;
    const unsigned nAddress = pRecord ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(pRecord->ExceptionAddress)) : 0;
    // The length written, or negative when the text does not fit in nCapacity - 1 characters. With
    // a capacity of 521, a text of 520 characters returns 520 and a longer one is cut there;
    // either way the terminator lands at index 520.
    int n;
    // The code can match only if pRecord is not null, so the record is read without another check.
    // The second parameter of an access violation is the address that was accessed.
    if (dwCode == EXCEPTION_ACCESS_VIOLATION && pRecord->NumberParameters == 2)
        n = _snwprintf(pBuffer, nCapacity - 1,
                       L"Exception access violation occurred at address 0x%08X on thread 0x%08X in process %u "
                       L"(%ls) while accessing address 0x%08X for %hs",
                       nAddress, static_cast<unsigned>(dwThreadId), static_cast<unsigned>(dwProcessId),
                       szwModuleName, static_cast<unsigned>(pRecord->ExceptionInformation[1]),
                       pRecord->ExceptionInformation[0] == 0 ? "read" : "write");
    else
        n = _snwprintf(pBuffer, nCapacity - 1,
                       L"Unhandled exception 0x%X (%hs) occurred at address 0x%08X on thread 0x%08X in process %u (%ls)",
                       static_cast<unsigned>(dwCode), ExceptionCodeName(dwCode), nAddress,
                       static_cast<unsigned>(dwThreadId), static_cast<unsigned>(dwProcessId), szwModuleName);
    // The run time leaves the terminator out when the text fills the room.
    pBuffer[n < 0 ? nCapacity - 1 : static_cast<size_t>(n)] = L'\0';
}

// Swaps in one atomic step, so the returned sink can be passed back later to restore it.
CrashEventSink SetCrashEventSink(CrashEventSink pSink) { return g_pSink.exchange(pSink ? pSink : EventLogSink); }

void ReportCrashEvent(const wchar_t* szwText, bool bDiagnostic) {
    const wchar_t* szwSource = GetProductName();
    if (!szwSource || !*szwSource || GetCrashEventId() == 0)
        return;
    g_pSink.load()(szwSource, bDiagnostic ? EVENTLOG_WARNING_TYPE : EVENTLOG_ERROR_TYPE, 0,
                   GetCrashEventId(), szwText);
}

}  // namespace ZTDUMPER
