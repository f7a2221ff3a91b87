// Looking at the windows of another process: its top-level windows, the
// controls of a dialog and what they show. Only messages that Windows
// marshals across processes are sent here (WM_GETTEXT); anything with a
// pointer into the child goes through RemoteListView.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace agentdrv {

class ChildProcess;

struct ControlInfo {
    HWND hwnd = nullptr;
    int id = 0;
    std::wstring className;
    std::wstring text;
    bool visible = false;
    bool enabled = false;
    LONG style = 0;
    LONG exStyle = 0;
    RECT rect{};  // screen coordinates
};

std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);
ControlInfo DescribeWindow(HWND hwnd);

// Top-level windows owned by the process, in z-order.
std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly);

struct WaitWindowOptions {
    DWORD timeoutMs = 10000;
    // Time allowed after the window appears and the child goes idle: a dialog
    // box shows itself on its first idle, which would undo an earlier press.
    DWORD settleMs = 250;
    // When not empty, only windows of this class count ("#32770" for dialogs).
    std::wstring className;
};

// The first visible top-level window of the child, or nullptr when the child
// exits or the time-out passes first.
HWND WaitForWindow(ChildProcess& child, const WaitWindowOptions& options = {});

// True when the child shows no visible top-level window for the whole period
// (or ends before it runs out).
bool NoWindowWithin(ChildProcess& child, DWORD periodMs);

// Waits until the window is gone or hidden; false on time-out.
bool WaitWindowGone(HWND hwnd, DWORD timeoutMs);

// Direct children of the dialog, in z-order (tab order for dialog boxes).
std::vector<ControlInfo> Controls(HWND dialog);
// The control with this id; raises when there is none.
ControlInfo Control(HWND dialog, int id);

// One line per control, for diagnostics.
std::wstring DescribeDialog(HWND dialog);

}  // namespace agentdrv
