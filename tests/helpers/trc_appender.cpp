// Appends numbered trace lines to one trace file:
// trc_appender <file> <id> <count> [<event to wait for once the file is open>].
#include <windows.h>

#include <cstdlib>
#include <string>

#include "std/trc/trace.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5)
        return 2;
    wchar_t szwFile[MAX_PATH + 1] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, szwFile, MAX_PATH + 1))
        return 2;
    const int nId = atoi(argv[2]);
    const int nCount = atoi(argv[3]);
    ZTSTD_GetProcessTracer()->StartTraceFile(1, szwFile);
    if (argc == 5) {
        HANDLE hGo = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
        if (!hGo || WaitForSingleObject(hGo, 60000) != WAIT_OBJECT_0)
            return 3;
        CloseHandle(hGo);
    }
    for (int i = 0; i < nCount; ++i)
        ZTSTDTRC::Trace(1, L"APPEND", L"writer %d line %d of the shared file", nId, i);
    return 0;
}
