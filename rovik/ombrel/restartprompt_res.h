// Resource ids of the restart prompt (read by the resource compiler too).
// The buttons carry standard command codes: Restart IDYES (6), Postpone
// IDCANCEL (2), so Esc and the close box reach Postpone.
#pragma once

#define IDD_RESTART_PROMPT 101

#define IDC_RESTART_QUESTION 1000
#define IDC_RESTART_QUESTION_STATIC 1001
#define IDC_RESTART_TIME_LEFT_MSG 1002
#define IDC_RESTART_SECONDS_LEFT 1003
#define IDC_RESTART_BTN_RESTART 6
#define IDC_RESTART_BTN_POSTPONE 2
