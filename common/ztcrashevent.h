// The one event-log entry of a crash: its text and where it goes.
#pragma once

#include <windows.h>

#include <cstddef>

namespace ZTDUMPER {

constexpr size_t c_nEventTextChars = 521;

// The SDK constant name of the 22 standard exception codes, else "?".
const char* ExceptionCodeName(DWORD dwCode);

// "Exception access violation occurred at ..." for an access violation with
// two parameters, else "Unhandled exception 0x%X (%hs) occurred at ...".
void FormatCrashEventText(const EXCEPTION_RECORD* pRecord, DWORD dwThreadId, DWORD dwProcessId,
                          const wchar_t* szwModuleName, wchar_t* pBuffer, size_t nCapacity);

// Receives the entry; must not allocate from a heap. The default opens the
// event log of the source and writes one entry with the text as its string.
typedef void (*CrashEventSink)(const wchar_t* szwSource, WORD wType, WORD wCategory, DWORD dwEventId,
                               const wchar_t* szwText);
// Null puts the default back; returns the sink replaced.
CrashEventSink SetCrashEventSink(CrashEventSink pSink);

// Warning for a diagnostic code, else error; nothing without a product name
// or with event id 0.
void ReportCrashEvent(const wchar_t* szwText, bool bDiagnostic);

}  // namespace ZTDUMPER
