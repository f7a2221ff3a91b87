// Resource ids of the blocking-applications dialog (read by the resource compiler too).
#pragma once

#define IDD_BLOCKING_PROCESSES 131

#define IDC_BLOCKING_LIST 1005
#define IDC_BLOCKING_HEADDESC 1006
#define IDC_BLOCKING_HEADCAPT 1007

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
