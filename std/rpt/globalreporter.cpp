#include "std/rpt/ztreport.h"

#include "std/trc/trace.h"

namespace
{
    int TraceLevelOfSeverity(int nSeverity)
    {
        switch (nSeverity)
        {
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
}

// No reporter is installed yet: the report is only traced, and the result
// says that no reporter took it.
bool ZTSTD_Report(const wchar_t* szwText, int /*nId*/, const wchar_t* szwComponent, const char* szFile,
                  int nLine, int nSeverity)
{
    const wchar_t* const szwSafeText = szwText ? szwText : L"";
    const int nLevel = TraceLevelOfSeverity(nSeverity);
    ZTSTDTRC::Trace(nLevel, szwComponent ? szwComponent : L"", L"%ls\n\t%hs@%d", szwSafeText,
                    szFile ? szFile : "", nLine);
    ZTSTDTRC::Trace(nLevel, L"ZTSVC", L"%ls", szwSafeText);
    return false;
}
