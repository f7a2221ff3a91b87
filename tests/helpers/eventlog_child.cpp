// Child for the real event-log calls: with the given instance suffix (none
// when no argument) starts the framework, sets up the event-log reporter for
// the program's event source and reports one warning with data.
#include <string>

#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztreporter.h"

int main(int argc, char** argv) {
    if (argc > 1)
        ZTSTD::SetLlSuffix(std::wstring(argv[1], argv[1] + std::char_traits<char>::length(argv[1])).c_str());
    ZTSTD_Initialize();
    const std::wstring wstrSource = L"ztcorvanta" + ZTSTD_GetLlSuffixForNames();
    ZTSTD::SetupGlobalReporter(wstrSource.c_str());
    const std::wstring wstrText = std::wstring(L"Child event") + ZTSTD_REPORT_DATA_MARKER + L"child data";
    const bool bReported = ZTSTD_Report(wstrText.c_str(), 7, L"child", nullptr, 0, ZTSTD_RPT_WARNING);
    ZTSTD_Deinitialize();
    return bReported ? 0 : 1;
}
