// Appends numbered trace lines to one trace file:
// trc_appender <file> <id> <count> [<event to wait for once the file is open>].
#include <windows.h>

#include <cstdlib>
#include <string>

#include "std/trc/trace.h"
#include "support/appender_args.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5)
        return 2;
    const int nId = atoi(argv[2]);
    const int nCount = atoi(argv[3]);
    if (!testsupport::StartTraceFileFromArg(argv[1]))
        return 2;
    if (argc == 5 && !testsupport::WaitForGoEvent(argv[4]))
        return 3;
    for (int i = 0; i < nCount; ++i)
        ZTSTDTRC::Trace(1, L"APPEND", L"writer %d line %d of the shared file", nId, i);
    return 0;
}
