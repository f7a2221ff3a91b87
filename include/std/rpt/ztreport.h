#pragma once

// Separates a report's message (before it) from its additional data (after
// it); texts built elsewhere embed it where their technical details begin.
inline constexpr wchar_t ZTSTD_REPORT_DATA_MARKER[] = L"<ZTRPTDATA7Q4M2X9K3B8W1>";
static_assert(sizeof(ZTSTD_REPORT_DATA_MARKER) / sizeof(wchar_t) == 25);

// Report severities.
enum
{
    ZTSTD_RPT_INFO = 1,
    ZTSTD_RPT_WARNING = 2,
    ZTSTD_RPT_ERROR = 3,
    ZTSTD_RPT_ERROR2 = 4,
};

// Reports one event of the process (text, event id, component, source file
// and line, severity). True when a reporter took it.
bool ZTSTD_Report(const wchar_t* szwText, int nId, const wchar_t* szwComponent, const char* szFile,
                  int nLine, int nSeverity);
#define ZTSTD_REPORT(text, id, component, severity) ZTSTD_Report(text, id, component, __FILE__, __LINE__, severity)
