// Appends numbered trace lines to one trace file in bursts with pauses:
// trc_burst_appender <file> <id> <bursts> <lines per burst> <pause ms>
//                    <event to wait for, or -> <event to set after the first burst, or ->
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "std/trc/trace.h"

int main(int argc, char** argv) {
    if (argc != 8)
        return 2;
    wchar_t szwFile[MAX_PATH + 1] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, szwFile, MAX_PATH + 1))
        return 2;
    const int nId = atoi(argv[2]);
    const int nBursts = atoi(argv[3]);
    const int nPerBurst = atoi(argv[4]);
    const DWORD dwPauseMs = static_cast<DWORD>(atoi(argv[5]));
    ZTSTD_GetProcessTracer()->StartTraceFile(1, szwFile);
    if (strcmp(argv[6], "-") != 0) {
        HANDLE hGo = OpenEventA(SYNCHRONIZE, FALSE, argv[6]);
        if (!hGo || WaitForSingleObject(hGo, 60000) != WAIT_OBJECT_0)
            return 3;
        CloseHandle(hGo);
    }
    HANDLE hStarted = strcmp(argv[7], "-") != 0 ? OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[7]) : nullptr;
    int nLine = 0;
    for (int b = 0; b < nBursts; ++b) {
        for (int i = 0; i < nPerBurst; ++i, ++nLine)
            ZTSTDTRC::Trace(1, L"APPEND", L"writer %d line %d of the shared file", nId, nLine);
        if (hStarted) {
            SetEvent(hStarted);
            CloseHandle(hStarted);
            hStarted = nullptr;
        }
        if (dwPauseMs)
            Sleep(dwPauseMs);
    }
    return 0;
}
