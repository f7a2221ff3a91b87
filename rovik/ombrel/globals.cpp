// The program's own globals. They are constructed before every framework
// global: the run-time runs constructors of higher priority (smaller number)
// first, and otherwise in reverse link order, which would put them last.
#include "rovik/ombrel/globals.h"

#include "rovik/ombrel/firstinit.h"

CStringW g_strRequestId OMBREL_FIRST_INIT;
CStringW g_strRestartQuestion OMBREL_FIRST_INIT;
CStringW g_strRestartQuestionStatic OMBREL_FIRST_INIT;
CStringW g_strRestartCaption OMBREL_FIRST_INIT;
CStringW g_strRestartBtnRestart OMBREL_FIRST_INIT;
CStringW g_strRestartBtnPostpone OMBREL_FIRST_INIT;
CStringW g_strRestartTimeLeft OMBREL_FIRST_INIT;
HICON g_hProgramIcon = nullptr;
int g_nStoredAnswer = 0;
