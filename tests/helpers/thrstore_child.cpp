// Child for the thread-store tests: asks for the thread's request info the
// way its argument names and ends with 0 when it got through.
#include <windows.h>

#include <cstring>

#include "std/hstd/ztinit.h"
#include "std/thrstore/zttlsreqinfo.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/traceinfo.h"

namespace {

// Measured at exit, after the framework (and so the store) has stopped.
struct MeasuredAtExit {
    bool bArmed = false;
    ~MeasuredAtExit() {
        if (!bArmed)
            return;
        ZTDBG::CDbgTimeMeasurer3 measure(L"CHILD", "MeasuredAtExit", 1);
    }
} g_measuredAtExit;

}  // namespace

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    if (std::strcmp(szMode, "nullable-without-store") == 0)
        ZTTHRREQID::GetTlsReqInfoNullable();
    if (std::strcmp(szMode, "measure-at-exit") == 0) {
        ZTSTD_GetProcessTracer()->SetLevelInForce(1);
        ZTSTD_Initialize();
        {
            ZTDBG::CDbgTimeMeasurer3 measure(L"CHILD", "MeasuredWhileUp", 1);
        }
        ZTSTD_Deinitialize();
        g_measuredAtExit.bArmed = true;
    }
    return 0;
}
