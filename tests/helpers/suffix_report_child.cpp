// Child for the instance-suffix tests: prints, one per line (UTF-8), what the
// framework decides from the ".stpsuffix" beside this exe and the switches.
#include <windows.h>

#include <cstring>
#include <string>

#include "std/base/cpointer.h"
#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztdataroot.h"
#include "std/hstd/ztllsuffix.h"
#include "std/base/ztmodes.h"
#include "std/hstd/ztenvmodes.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztinit.h"
#include "tests/support/utf8_out.h"

using testsupport::PrintLine;

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    ZTSTD_Initialize();
    if (std::strcmp(szMode, "suffix") == 0) {
        PrintLine(ZTSTD_GetLlSuffix());
        PrintLine(ZTSTD_GetLlSuffixForNames());
        PrintLine(ZTSTD_GetProductRegRoot());
        PrintLine(std::to_wstring(ZTSTD_GetClusterMode()));
        // An explicit suffix wins; the empty one brings the marker back.
        ZTSTD::SetLlSuffix(L"explicit");
        PrintLine(ZTSTD_GetLlSuffix());
        ZTSTD::SetLlSuffix(L"");
        PrintLine(ZTSTD_GetLlSuffix());
    } else if (std::strcmp(szMode, "aa") == 0) {
        // TQP_AA_CLUSTER is read once: the change after the first query is not seen.
        PrintLine(ZTSTD_IsAaCluster() ? L"aa" : L"no-aa");
        SetEnvironmentVariableW(L"TQP_AA_CLUSTER", nullptr);
        _putenv("TQP_AA_CLUSTER=");
        PrintLine(ZTSTD_IsAaCluster() ? L"aa" : L"no-aa");
        PrintLine(ZTK8S::ForceMirrorNfsLocks() ? L"nfs" : L"no-nfs");
        PrintLine(ZTSTD_GetDataRoot(true));
        PrintLine(ZTSTD_GetDataRoot(false));
    }
    ZTSTD_Deinitialize();
    return 0;
}
