// One timed start of a dialog program, seen from outside. A WinEvent hook
// (out of context, so nothing is injected into the child) reports the moment
// the child's top-level dialog window is created, which is just before its
// WM_INITDIALOG (only the controls are created in between), and the moment it
// first shows. Once the child is idle with the dialog up, the answer button is
// pressed and the run ends with the child's exit.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "std/base/ztnoncopyable.h"

namespace bench {

// Milliseconds from just before CreateProcessW.
struct RunTimes {
    double createdMs = 0;      // dialog window created, by the event's own time (whole ms)
    double createdLateMs = 0;  // how much later the event reached the watcher
    double shownMs = 0;    // dialog window first shown
    double idleMs = 0;     // child idle with the dialog up, answer pressed
    double exitMs = 0;     // child ended
    std::optional<DWORD> exitCode;
    bool pressedTwice = false;  // the first press was lost: the sample is not clean
};

// Installs the hook for the calling thread; one at a time.
class DialogWatch : ZTSTD::NonCopyable {
public:
    DialogWatch();
    ~DialogWatch();

    RunTimes Run(const std::wstring& exe, const std::wstring& arguments, int answerId);

private:
    HWINEVENTHOOK m_hook = nullptr;
};

}  // namespace bench
