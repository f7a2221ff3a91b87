// Runs ombrel.exe as the agent does and reports which dialog it showed and
// how it ended. A shown dialog is answered with a button whose code tells it
// apart from "nothing shown": Restart (291), Retry (4); the message dialog,
// whose OK gives 0 like every quiet ending, is told apart by its window.
#pragma once

#include "tests/driver/child_process.h"
#include "tests/driver/request.h"

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

namespace agentdrv::test {

// A dialog shows within ~0.2 s under Wine and an answered run ends as fast;
// the rest is slack for a loaded machine.
constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;

enum class Shown { Nothing, Message, Restart, Blocking, Unknown };
std::ostream& operator<<(std::ostream& out, Shown shown);

struct Outcome {
    Shown shown = Shown::Nothing;
    std::optional<DWORD> exitCode;  // none: still running at the time-out (killed)
    DWORD elapsedMs = 0;
};

// Exit code each kind of run ends with once answered.
DWORD AnsweredExitCode(Shown shown);

// Starts ombrel.exe (or the stand-in given) with the arguments, answers
// whatever dialog it shows and waits for the end.
Outcome RunAndAnswer(const std::wstring& arguments, const std::wstring& exe = {});

// ombrel.exe started on a request and its dialog once it is up and idle.
struct RunningOmbrel {
    ChildProcess child;
    HWND window = nullptr;

    explicit RunningOmbrel(const Request& request);

    std::optional<DWORD> ExitCode(DWORD timeoutMs = kExitTimeoutMs) { return child.Wait(timeoutMs); }
};

// The text of the dialog's control with the id.
std::wstring Text(HWND window, int id);

struct ExpectedText {
    int id;
    const wchar_t* szwText;
};
// Each control's text is the one given.
void ExpectTexts(HWND window, std::initializer_list<ExpectedText> texts);

// Fills the request with everything any of the three dialogs needs, so the
// mode alone decides what shows. The mode value itself is not written.
void WriteValuesOfEveryDialog(Request& request);

}  // namespace agentdrv::test
