// Every event the reporter writes goes through this one function, so that a
// test can see the exact call before it reaches the system.
#pragma once

#include <windows.h>

typedef BOOL(WINAPI* ZTSTD_ReportEventFn)(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID,
                                          PSID lpUserSid, WORD wNumStrings, DWORD dwDataSize, LPCWSTR* lpStrings,
                                          LPVOID lpRawData);

// ReportEventW until replaced; null puts ReportEventW back. Returns the one
// it replaces. Swap it only while no report runs.
ZTSTD_ReportEventFn ZTSTD_SetReportEventFn(ZTSTD_ReportEventFn pFn);
ZTSTD_ReportEventFn ZTSTD_GetReportEventFn();
