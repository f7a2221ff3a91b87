// The process-wide wait event. The framework's longer pauses (retried file
// calls, the usage guard's wait, lock-file acquisitions) wait on it rather
// than sleep, so that they could be cut short; nothing in this program
// signals it, so each wait lasts its full time.
#pragma once

#include <windows.h>

// The manual-reset event, created unsignalled before the program starts.
HANDLE ZTSTD_GetWaitEvent();

// Waits up to nMs milliseconds on the event; a failed wait stops the process.
void ZTSTD_WaitOnWaitEvent(DWORD nMs);
