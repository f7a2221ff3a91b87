// The process-wide global reporter: the interface every reporter implements,
// the event-log reporter and the calls that install them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "std/base/ztunique.h"

namespace ZTSTD {

class Reporter {
public:
    // Fixed severities (4, 3, 1, 2), no component, this header's position.
    virtual void ReportError2(const wchar_t* szwText, uint32_t nId);
    virtual void ReportError(const wchar_t* szwText, uint32_t nId);
    virtual void ReportInfo(const wchar_t* szwText, uint32_t nId);
    virtual void ReportWarning(const wchar_t* szwText, uint32_t nId);
    virtual void Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent, const char* szFile,
                        int nLine, int nSeverity) = 0;
    virtual ~Reporter() = default;
};

// Writes each report into the Windows event log (and traces it).
class DefaultGlobalReporterImpl : public Reporter {
public:
    // The log is the event source, or in a hosted mode the instance suffix.
    explicit DefaultGlobalReporterImpl(const wchar_t* szwEventSource);
    void Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent, const char* szFile, int nLine,
                int nSeverity) override;

private:
    UniqueEventLog m_hEventLog;  // empty when the log could not be opened
    std::wstring m_wstrEventSource;
};

// Makes the event-log reporter for the source and installs it as the global
// reporter; the one it replaces is destroyed.
void SetupGlobalReporter(const wchar_t* szwEventSource);

}  // namespace ZTSTD

// Installs the reporter ZTSTD_Report uses (not owned; null for none) once
// no report runs. Without the reporter usage guard nothing happens.
void ZTSTD_SetGlobalReporter(ZTSTD::Reporter* pReporter);
// The reporter in place now (null for none).
ZTSTD::Reporter* ZTSTD_GetGlobalReporter();
// The shut-down's step: no global reporter, the event-log reporter destroyed.
void ZTSTD_DestroyGlobalReporter();
