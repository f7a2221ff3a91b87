// The blocking-applications dialog (mode 2): Retry / Ignore / Cancel.
#pragma once

#include "afxlite/afxwinapp.h"

// Reads the request of the current request id, then (and only then) sets
// bUseStoredAnswer, runs the dialog modally as the application's main window
// and stores its result as the answer. A request that cannot be read raises
// a framework error before anything is shown.
void RunBlockingProcessesDialog(CWinApp& app, bool& bUseStoredAnswer);
