/*
 * Drives a dialog of another process through posted messages or injected mouse input. PressButton
 * looks the control up by id and then takes one of five routes; the two keyboard routes first move
 * the focus with a sent message under a time-out and only then post the keys. The mouse route and
 * ClickCloseBox share MouseClickAt, which checks what lies under the point before it injects a
 * click. Failed calls are raised through the driver_error helpers, and nothing here waits for the
 * dialog to react to a press.
 */
#include "tests/driver/input.h"

#include "tests/driver/driver_error.h"

namespace agentdrv {

namespace {

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(hwnd, message, wParam, lParam)) ThrowLastError("PostMessageW");
}

HWND Button(HWND dialog, int id) {
    HWND hwnd = GetDlgItem(dialog, id);
    // The last error can be 0 here, and an error raised with 0 would read as success, so
    // ERROR_CONTROL_ID_NOT_FOUND takes its place.
    if (!hwnd) ThrowWin32(("GetDlgItem " + std::to_string(id)).c_str(), GetLastError() ? GetLastError() : ERROR_CONTROL_ID_NOT_FOUND);
    return hwnd;
}

LPARAM KeyLParam(UINT vk, bool up) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // Repeat count 1 in the low word, scan code from bit 16. Space with scan code 0x39 gives
    // 0x00390001 for down; bits 30 (was down) and 31 (released) make it 0xC0390001 for up.
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (up) lParam |= (1u << 30) | (1u << 31);
    return lParam;
}

// Focus moves inside the dialog's own thread: WM_NEXTDLGCTL carries a window
// handle, not a pointer, so it crosses processes as it is.
void FocusControl(HWND dialog, HWND control) {
    DWORD_PTR ignored = 0;
    // Sent, not posted, so that the focus has moved before the caller posts its keys. TRUE says
    // that wParam is a control's handle rather than a direction.
    if (!SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_ABORTIFHUNG, 5000,
                             &ignored))
        ThrowLastError("WM_NEXTDLGCTL");
}

// Posted key messages pass through the dialog's loop (IsDialogMessage) the
// way typed keys do.
void PostKey(HWND target, UINT vk) {
    Post(target, WM_KEYDOWN, vk, KeyLParam(vk, false));
    Post(target, WM_KEYUP, vk, KeyLParam(vk, true));
}

HWND FocusedOf(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    // When no window of the dialog's thread has the focus, the dialog itself receives the key.
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus) return info.hwndFocus;
    return dialog;
}

// A real click lands on whatever window is at the point: make sure it is
// the intended one, since another test's dialog may sit on the same spot.
void MouseClickAt(HWND window, HWND target, POINT screen) {
    // Tries 21 times with 20 pauses of 25 ms, about half a second. The results of the two calls
    // that raise the window are not checked; only WindowFromPoint decides.
    for (int attempt = 0;; ++attempt) {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetForegroundWindow(window);
        if (WindowFromPoint(screen) == target) break;
        if (attempt == 20) ThrowUsage("another window covers the point to click");
        Sleep(25);
    }
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    if (width <= 1 || height <= 1) ThrowUsage("no screen for mouse input");
    INPUT inputs[3]{};
    for (INPUT& in : inputs) in.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the whole virtual screen. With left -1920
    // and width 3840, x = 0 becomes 1920 * 65535 / 3839 = 32776. The product is 64-bit because a
    // wide desktop could overflow a LONG.
    inputs[0].mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x - left) * 65535) / (width - 1));
    inputs[0].mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y - top) * 65535) / (height - 1));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(3, inputs, sizeof(INPUT)) != 3) ThrowLastError("SendInput");
}

POINT Centre(HWND hwnd) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) ThrowLastError("GetWindowRect");
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

const char* PressWayName(PressWay way) {
    switch (way) {
        case PressWay::Click: return "click";
        case PressWay::Command: return "command";
        case PressWay::Keyboard: return "key";
        case PressWay::Enter: return "enter";
        case PressWay::MouseInput: return "mouse";
    }
    return "?";
}

PressWay ParsePressWay(const std::string& name) {
    // Compares against PressWayName, so each spelling exists once; a new way must be added to this
    // list and to that switch.
    for (PressWay way : {PressWay::Click, PressWay::Command, PressWay::Keyboard, PressWay::Enter, PressWay::MouseInput})
        if (name == PressWayName(way)) return way;
    ThrowUsage("unknown press way \"" + name + "\" (click, command, key, enter, mouse)");
}

void PressButton(HWND dialog, int id, PressWay way) {
    // Looked up for every way, so a wrong id raises before anything is posted.
    HWND button = Button(dialog, id);
    switch (way) {
        case PressWay::Click:
            Post(button, BM_CLICK, 0, 0);
            return;
        case PressWay::Command:
            Post(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return;
        case PressWay::Keyboard:
            FocusControl(dialog, button);
            PostKey(button, VK_SPACE);
            return;
        case PressWay::Enter:
            FocusControl(dialog, button);
            PostKey(button, VK_RETURN);
            return;
        case PressWay::MouseInput:
            MouseClickAt(dialog, button, Centre(button));
            return;
    }
}

void PressEscape(HWND dialog) { PostKey(FocusedOf(dialog), VK_ESCAPE); }

void PostClose(HWND dialog) { Post(dialog, WM_CLOSE, 0, 0); }

void PostCloseCommand(HWND dialog) { Post(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

void ClickCloseBox(HWND dialog) {
    RECT rect;
    if (!GetWindowRect(dialog, &rect)) ThrowLastError("GetWindowRect");
    int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
    int button = GetSystemMetrics(SM_CXSIZE);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    // Middle of the close box, reckoned from the top right corner. With right 500, top 100, frame
    // 3, button 36 and caption 23 the point is (478, 114). The title bar belongs to the dialog's
    // own window, so the dialog is also the expected target.
    POINT p{rect.right - frame - button / 2 - 1, rect.top + frame + caption / 2};
    MouseClickAt(dialog, dialog, p);
}

}  // namespace agentdrv
