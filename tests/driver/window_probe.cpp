/*
 * Finds the windows of a child process by polling and reads what they show. TopLevelWindows
 * filters the desktop's windows by process id, and the waiting functions call it or test one
 * handle every kPollMs until a deadline. DescribeWindow gathers the facts about a single window,
 * for Control, Controls and DescribeDialog alike. Text is fetched with messages that carry a
 * time-out, so a child that stops answering raises an error.
 */
#include "tests/driver/window_probe.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"

#include <cstdio>

namespace agentdrv {

namespace {

// A hung child must fail the test, not hang it.
constexpr UINT kSendTimeoutMs = 5000;
constexpr DWORD kPollMs = 10;

LRESULT SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const char* what) {
    DWORD_PTR result = 0;
    // A time-out can leave the last error at zero, which would report a failure without a reason;
    // ERROR_TIMEOUT stands in for it.
    if (!SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        ThrowWin32(what, GetLastError() ? GetLastError() : ERROR_TIMEOUT);
    return static_cast<LRESULT>(result);
}

// Carries the filter into the EnumWindows callback and the matches back out. It can live on the
// caller's stack because EnumWindows returns only after the last callback.
struct EnumState {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
    auto* state = reinterpret_cast<EnumState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == state->pid && (!state->visibleOnly || IsWindowVisible(hwnd))) state->found.push_back(hwnd);
    // FALSE would stop the enumeration, and one process may own several top-level windows.
    return TRUE;
}

}  // namespace

std::wstring WindowText(HWND hwnd) {
    LRESULT length = SendWithTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, "WM_GETTEXTLENGTH");
    // WM_GETTEXT counts the terminating NUL in the buffer size but not in its result, hence the
    // extra character here and the resize below. The result of the second message decides the
    // length, since the text may have changed in between.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = SendWithTimeout(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), "WM_GETTEXT");
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[256];
    int length = GetClassNameW(hwnd, name, 256);
    if (length == 0) ThrowLastError("GetClassNameW");
    return std::wstring(name, static_cast<size_t>(length));
}

ControlInfo DescribeWindow(HWND hwnd) {
    ControlInfo info;
    info.hwnd = hwnd;
    info.id = GetDlgCtrlID(hwnd);
    info.className = ClassName(hwnd);
    info.text = WindowText(hwnd);
    info.visible = IsWindowVisible(hwnd) != FALSE;
    info.enabled = IsWindowEnabled(hwnd) != FALSE;
    info.style = GetWindowLongW(hwnd, GWL_STYLE);
    info.exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    GetWindowRect(hwnd, &info.rect);
    return info;
}

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly) {
    EnumState state{pid, visibleOnly, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

HWND WaitForWindow(ChildProcess& child, const WaitWindowOptions& options) {
    // The deadline is tested after a scan, so a time-out of 0 still gets one look at the windows.
    ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
    for (;;) {
        for (HWND hwnd : TopLevelWindows(child.Pid(), true)) {
            if (!options.className.empty() && ClassName(hwnd) != options.className) continue;
            // The dialog's first idle is when it shows itself for good.
            WaitForInputIdle(child.Handle(), options.timeoutMs);
            Sleep(options.settleMs);
            // The window may have closed during the two waits. The search then goes on with the
            // next candidate, and after that with a new scan.
            if (IsWindow(hwnd)) return hwnd;
        }
        if (child.HasExited() || GetTickCount64() >= deadline) return nullptr;
        Sleep(kPollMs);
    }
}

bool NoWindowWithin(ChildProcess& child, DWORD periodMs) {
    ULONGLONG deadline = GetTickCount64() + periodMs;
    for (;;) {
        if (!TopLevelWindows(child.Pid(), true).empty()) return false;
        // An exited child can show nothing more, so the rest of the period need not be waited out.
        if (child.HasExited() || GetTickCount64() >= deadline) return true;
        Sleep(kPollMs);
    }
}

bool WaitWindowGone(HWND hwnd, DWORD timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // IsWindow covers a destroyed window and IsWindowVisible one that is merely hidden; either
    // ends the wait.
    while (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(kPollMs);
    }
    return true;
}

std::vector<ControlInfo> Controls(HWND dialog) {
    std::vector<ControlInfo> out;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks its siblings, so controls nested
    // inside another control are not listed.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(DescribeWindow(child));
    return out;
}

ControlInfo Control(HWND dialog, int id) {
    HWND hwnd = GetDlgItem(dialog, id);
    // The id goes into the message, and the fallback code keeps the error from being reported as
    // zero.
    if (!hwnd) ThrowWin32(("GetDlgItem " + std::to_string(id)).c_str(), GetLastError() ? GetLastError() : ERROR_CONTROL_ID_NOT_FOUND);
    return DescribeWindow(hwnd);
}

std::wstring DescribeDialog(HWND dialog) {
    ControlInfo self = DescribeWindow(dialog);
    wchar_t line[1024];
    swprintf(line, 1024, L"window %p class \"%ls\" caption \"%ls\" style %08lX ex %08lX rect (%ld,%ld)-(%ld,%ld)\n",
             static_cast<void*>(dialog), self.className.c_str(), self.text.c_str(), static_cast<unsigned long>(self.style),
             static_cast<unsigned long>(self.exStyle), self.rect.left, self.rect.top, self.rect.right, self.rect.bottom);
    std::wstring out = line;
    for (const ControlInfo& c : Controls(dialog)) {
        // Long text is cut so that the line fits the buffer of 1024 characters: 201 characters
        // become the first 200 and three dots.
        std::wstring text = c.text.size() > 200 ? c.text.substr(0, 200) + L"..." : c.text;
        swprintf(line, 1024, L"  id %5d class %-16ls %ls %ls style %08lX rect (%ld,%ld)-(%ld,%ld) text \"%ls\"\n", c.id,
                 c.className.c_str(), c.visible ? L"visible" : L"hidden ", c.enabled ? L"enabled " : L"disabled",
                 static_cast<unsigned long>(c.style), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, text.c_str());
        out += line;
    }
    return out;
}

}  // namespace agentdrv
