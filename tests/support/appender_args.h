// What the trace-appending helper programs share: the trace file named by an
// argument, and the event that lets them start.
#pragma once

#include <windows.h>

#include "std/base/ztunique.h"
#include "std/trc/trace.h"

namespace testsupport {

// Traces at level 1 into the file the (ANSI) argument names.
inline bool StartTraceFileFromArg(const char* szFile) {
    wchar_t szwFile[MAX_PATH + 1] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, szFile, -1, szwFile, MAX_PATH + 1))
        return false;
    ZTSTD_GetProcessTracer()->StartTraceFile(1, szwFile);
    return true;
}

// Waits up to a minute for the named event.
inline bool WaitForGoEvent(const char* szEvent) {
    const ZTSTD::UniqueHandle hGo(OpenEventA(SYNCHRONIZE, FALSE, szEvent));
    return hGo && WaitForSingleObject(hGo.Get(), 60000) == WAIT_OBJECT_0;
}

}  // namespace testsupport
