/*
 * Starts a program on a request, finds out from its controls which dialog came up, and presses the
 * button that ends it. RunAndAnswer does the whole round in one call: it waits for a window,
 * classifies it, answers it and collects the exit code. RunningOmbrel stops after the window
 * appears and leaves the pressing and waiting to the test. Failures are recorded through gtest, so
 * these helpers belong inside a running test.
 */
#include "ombrel_run.h"
#include "rovik/ombrel/blockingdlg_res.h"
#include "rovik/ombrel/messagedlg_res.h"
#include "rovik/ombrel/restartprompt_res.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/window_probe.h"

#include <gtest/gtest.h>

namespace agentdrv::test {

namespace {

// Each dialog is known by one control id, and the first one found decides. GetDlgItem gives null
// for an id the window lacks, so a foreign window falls through to Unknown.
Shown Classify(HWND window) {
    if (GetDlgItem(window, IDC_BLOCKING_LIST)) return Shown::Blocking;
    if (GetDlgItem(window, IDC_RESTART_SECONDS_LEFT)) return Shown::Restart;
    if (GetDlgItem(window, IDC_MESSAGE_OK)) return Shown::Message;
    return Shown::Unknown;
}

}  // namespace

RunningOmbrel::RunningOmbrel(const Request& request)
    : child(OmbrelPath(), {.arguments = L"GUIID=" + request.Id()}) {
    // Stays null if no dialog appears in time, so a test must check it before use.
    window = WaitForWindow(child, {.className = L"#32770"});
}

std::wstring Text(HWND window, int id) { return Control(window, id).text; }

void ExpectTexts(HWND window, std::initializer_list<ExpectedText> texts) {
    for (const ExpectedText& expected : texts)
        EXPECT_EQ(expected.szwText, Text(window, expected.id)) << "control " << expected.id;
}

// gtest prints the enum through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, Shown shown) {
    switch (shown) {
        case Shown::Nothing: return out << "nothing";
        case Shown::Message: return out << "message dialog";
        case Shown::Restart: return out << "restart prompt";
        case Shown::Blocking: return out << "blocking-applications dialog";
        case Shown::Unknown: return out << "unknown window";
    }
    return out << "?";
}

DWORD AnsweredExitCode(Shown shown) {
    switch (shown) {
        case Shown::Restart: return 291;
        case Shown::Blocking: return 4;
        default: return 0;
    }
}

// An empty path means ombrel.exe. A missing program is reported by name and gives Unknown with no
// exit code, which matches no expected outcome.
Outcome RunAndAnswer(const std::wstring& arguments, const std::wstring& exeOrEmpty) {
    std::wstring exe = exeOrEmpty.empty() ? OmbrelPath() : exeOrEmpty;
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ADD_FAILURE() << Narrow(exe) << " is not beside the test program";
        return {Shown::Unknown, std::nullopt, 0};
    }
    ChildProcess child(exe, {.arguments = arguments});
    Outcome outcome;
    // With no window the outcome keeps its initial Nothing, whether the program ended quietly or
    // is still running. The exit code below tells the two apart.
    if (HWND window = WaitForWindow(child, {.timeoutMs = kWindowTimeoutMs})) {
        outcome.shown = Classify(window);
        switch (outcome.shown) {
            case Shown::Restart: PressButton(window, IDC_RESTART_BTN_RESTART, PressWay::Click); break;
            case Shown::Blocking: PressButton(window, IDRETRY, PressWay::Click); break;
            case Shown::Message: PressButton(window, IDC_MESSAGE_OK, PressWay::Click); break;
            // An unknown window gets no press, so the wait below may run its full time.
            default: ADD_FAILURE() << "unexpected window:\n" << Narrow(DescribeDialog(window));
        }
    }
    outcome.exitCode = child.Wait(kExitTimeoutMs);
    // Taken after the wait, so it covers the run up to its end or the time-out.
    outcome.elapsedMs = child.ElapsedMs();
    return outcome;
}

void WriteValuesOfEveryDialog(Request& request) {
    request.SetString(L"ZTRVK_MSG_CAPTION", L"Agent test").SetString(L"ZTRVK_MSG_TEXT", L"Request " + request.Id());
    // Each value holds its own name as text, so a text on screen shows which value it came from.
    for (const wchar_t* name : {L"ZTRVK_PMBP_CAPTION", L"ZTRVK_PMBP_HEADCAPT", L"ZTRVK_PMBP_HEADDESC",
                                L"ZTRVK_PMBP_RETRYBTN", L"ZTRVK_PMBP_IGNOREBTN", L"ZTRVK_PMBP_CANCELBTN"})
        request.SetString(name, name);
    request.SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", {L"Application", L"Pid"});
    request.SetMultiString(L"ZTRVK_PMBP_PROCBLOCK", {L"word.exe", L"12", L"*~?"});
}

}  // namespace agentdrv::test
