// The program's process-wide state. Everything runs on the main thread, so
// nothing here is guarded. Defined in globals.cpp, constructed before any
// framework global.
#pragma once

#include <windows.h>

#include "afxlite/afxstr.h"

// The value of the GUIID option; the withdrawal check reads it.
extern CStringW g_strRequestId;

// The restart prompt's texts; empty keeps the dialog template's text.
extern CStringW g_strRestartQuestion;
extern CStringW g_strRestartQuestionStatic;
extern CStringW g_strRestartCaption;
extern CStringW g_strRestartBtnRestart;
extern CStringW g_strRestartBtnPostpone;
extern CStringW g_strRestartTimeLeft;

// Icon resource 129, loaded once; all three dialogs show it.
extern HICON g_hProgramIcon;

// The answer of the restart prompt or the blocking-applications dialog, as
// the application object stores it; the exit code when it says so.
extern int g_nStoredAnswer;
