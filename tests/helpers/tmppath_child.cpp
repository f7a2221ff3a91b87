// Child for the temporary-folder tests: prints (UTF-8, one per line) the
// temporary root, the per-user folder name and its path, with the instance
// suffix given as the only argument (none without).
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/zttmppath.h"
#include "tests/support/utf8_out.h"

using testsupport::PrintLine;

int main(int argc, char** argv) {
    if (argc > 1)
        ZTSTD::SetLlSuffix(std::wstring(argv[1], argv[1] + std::char_traits<char>::length(argv[1])).c_str());
    ZTSTD_Initialize();
    {
        const ZTSTD::CPointer<ZTSTD::ZTSTDTMP::TmpData> pData = ZTSTD::ZTSTDTMP::GetTmpData();
        PrintLine(pData->m_wstrSysRoot);
        PrintLine(pData->m_wstrUserId);
        PrintLine(pData->m_wstrUserPath);
    }
    ZTSTD_Deinitialize();
    return 0;
}
