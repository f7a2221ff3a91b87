// Resource ids of the message dialog (read by the resource compiler too).
#pragma once

#define IDD_OMBREL_DIALOG 102
#define IDC_MESSAGE_TEXT 1001
#define IDC_MESSAGE_OK 1004
