// Traces into a trace file and an extra file with a small size limit, so the
// extra file rotates into its parts: trc_rotation_child <trace file> <extra file>.
#include <windows.h>

#include "std/trc/trace.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    wchar_t szwMain[MAX_PATH + 1] = {};
    wchar_t szwExtra[MAX_PATH + 1] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, szwMain, MAX_PATH + 1) ||
        !MultiByteToWideChar(CP_ACP, 0, argv[2], -1, szwExtra, MAX_PATH + 1))
        return 2;
    try {
        ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
        pTracer->StartTraceFile(5, szwMain);
        pTracer->AddExtraFile(5, 0, szwExtra, 2000);
        for (int i = 0; i < 300; ++i)
            ZTSTDTRC::Trace(5, L"TST", L"extra line %d with some text to fill the part", i);
    } catch (...) {
        return 3;
    }
    return 0;
}
