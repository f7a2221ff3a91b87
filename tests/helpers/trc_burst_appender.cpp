// Appends numbered trace lines to one trace file in bursts with pauses:
// trc_burst_appender <file> <id> <bursts> <lines per burst> <pause ms>
//                    <event to wait for, or -> <event to set after the first burst, or ->
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "std/base/ztunique.h"
#include "std/trc/trace.h"
#include "support/appender_args.h"

int main(int argc, char** argv) {
    if (argc != 8)
        return 2;
    const int nId = atoi(argv[2]);
    const int nBursts = atoi(argv[3]);
    const int nPerBurst = atoi(argv[4]);
    const DWORD dwPauseMs = static_cast<DWORD>(atoi(argv[5]));
    if (!testsupport::StartTraceFileFromArg(argv[1]))
        return 2;
    if (strcmp(argv[6], "-") != 0 && !testsupport::WaitForGoEvent(argv[6]))
        return 3;
    ZTSTD::UniqueHandle hStarted(strcmp(argv[7], "-") != 0 ? OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[7]) : nullptr);
    int nLine = 0;
    for (int b = 0; b < nBursts; ++b) {
        for (int i = 0; i < nPerBurst; ++i, ++nLine)
            ZTSTDTRC::Trace(1, L"APPEND", L"writer %d line %d of the shared file", nId, nLine);
        if (hStarted) {
            SetEvent(hStarted.Get());
            hStarted.Reset();
        }
        if (dwPauseMs)
            Sleep(dwPauseMs);
    }
    return 0;
}
