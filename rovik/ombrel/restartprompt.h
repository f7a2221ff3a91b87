// The restart prompt (mode 1): Restart / Postpone, turning into a forced
// countdown. A plain dialog box without owner, not an application window.
#pragma once

#include <windows.h>

#include <cstdint>

// Runs the prompt modally and returns its answer (291 Restart, 564 countdown
// over, 0 when the request was withdrawn); the caller stores it.
int ShowRestartPrompt(bool bAsk, int32_t nAskPeriod, bool bForce, int32_t nForceTime, bool bImmediately,
                      int64_t llStartTime);

INT_PTR CALLBACK RestartPromptDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Restores the window, centres it on the primary screen keeping its size,
// and shows it top-most.
void ShowCentredTopmost(HWND hWnd);
