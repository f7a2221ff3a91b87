// The program's globals live in its entry file, which the tests do not link.
#include "rovik/ombrel/globals.h"

CStringW g_strRequestId;
CStringW g_strRestartQuestion;
CStringW g_strRestartQuestionStatic;
CStringW g_strRestartCaption;
CStringW g_strRestartBtnRestart;
CStringW g_strRestartBtnPostpone;
CStringW g_strRestartTimeLeft;
HICON g_hProgramIcon = nullptr;
int g_nStoredAnswer = 0;
