// Pressing a dialog's buttons from outside, the ways a user or the window
// manager would: a mouse click, the keyboard, Esc, the close box. Each press
// is posted or injected, never sent, so a dialog that ends in response cannot
// leave the driver blocked.
#pragma once

#include <windows.h>

#include <string>

namespace agentdrv {

enum class PressWay {
    Click,        // BM_CLICK on the button (what a mouse click does to it)
    Command,      // WM_COMMAND BN_CLICKED to the dialog
    Keyboard,     // focus on the button, then Space down and up
    Enter,        // focus on the button, then Enter down and up
    MouseInput,   // SendInput: real cursor move and left button down/up
};

const char* PressWayName(PressWay way);
// "click", "command", "key", "enter", "mouse"; raises on anything else.
PressWay ParsePressWay(const std::string& name);

void PressButton(HWND dialog, int id, PressWay way);

// Esc as typed on the keyboard, into the dialog's focused control.
void PressEscape(HWND dialog);
void PostClose(HWND dialog);        // WM_CLOSE
void PostCloseCommand(HWND dialog); // WM_SYSCOMMAND SC_CLOSE, as the close box and Alt+F4 send
// A real mouse click on the title bar's close box (SendInput).
void ClickCloseBox(HWND dialog);

}  // namespace agentdrv
