// The restart prompt (mode 1) as the agent sees it: the request's texts in a
// real window, Postpone hiding it until the ask period brings it back, the
// forced countdown, and the answer as the full exit code.
#include "ombrel_run.h"
#include "rovik/ombrel/restartprompt_res.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/request.h"
#include "tests/driver/window_probe.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include "screenshot.h"

#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>

using namespace agentdrv;
using namespace agentdrv::test;

namespace {

// One tick is 500 ms; the rest is slack for a loaded 8-core machine (the
// unit tests run beside these).
constexpr DWORD kTickSlackMs = 3000;
// Long enough for a few ticks to have acted on a press.
constexpr DWORD kSeveralTicksMs = 1200;

// A mode-1 request; tests add the values they need.
struct RestartRequest {
    Request request;
    RestartRequest() { request.SetDword(L"ZTRVK_MSG_MODE", 1); }
    RestartRequest& Dword(const wchar_t* name, DWORD value) {
        request.SetDword(name, value);
        return *this;
    }
};

// ombrel.exe started on a request and its prompt once it is up and idle.
struct RunningPrompt : RunningOmbrel {
    using RunningOmbrel::RunningOmbrel;

    bool Visible() const { return IsWindowVisible(window) != FALSE; }
    bool CountdownShown() const { return Control(window, IDC_RESTART_SECONDS_LEFT).visible; }
};

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

// True when the condition holds for the whole period.
bool HoldsFor(const std::function<bool()>& condition, DWORD periodMs) {
    return !WaitUntil([&] { return !condition(); }, periodMs);
}


// What the template shows where the request gives no text.
const std::initializer_list<ExpectedText> kTemplateTexts = {
    {IDC_RESTART_QUESTION, L""},
    {IDC_RESTART_QUESTION_STATIC, L"OS restart is required"},
    {IDC_RESTART_BTN_RESTART, L"Restart"},
    {IDC_RESTART_BTN_POSTPONE, L"Postpone"},
    {IDC_RESTART_TIME_LEFT_MSG, L"Seconds left:"},
};

void ExpectRestartAnswer(RunningPrompt& prompt, PressWay way = PressWay::Click) {
    PressButton(prompt.window, IDC_RESTART_BTN_RESTART, way);
    EXPECT_EQ(std::optional<DWORD>(291), prompt.ExitCode());
}

void ExpectCountdownLayout(HWND window) {
    EXPECT_FALSE(Control(window, IDC_RESTART_QUESTION_STATIC).visible);
    EXPECT_TRUE(Control(window, IDC_RESTART_TIME_LEFT_MSG).visible);
    EXPECT_TRUE(Control(window, IDC_RESTART_SECONDS_LEFT).visible);
    EXPECT_FALSE(Control(window, IDC_RESTART_BTN_POSTPONE).enabled);
    EXPECT_TRUE(Control(window, IDC_RESTART_BTN_RESTART).enabled);
    EXPECT_TRUE(IsWindowVisible(window));
}

}  // namespace

TEST(RestartPrompt, ShowsTheRequestTextsCentredAndTopMost) {
    // Long enough for the question's scroll bar to show.
    std::wstring questionText = L"Updates were installed.";
    for (int line = 1; line <= 20; ++line) questionText += L"\r\nLine " + std::to_wstring(line);
    // Each text the request gives and the control that shows it.
    const struct {
        const wchar_t* szwName;
        int id;
        std::wstring wstrText;
    } texts[] = {
        {L"ZTRVK_SHUTDOWN_ASK_QUESTION", IDC_RESTART_QUESTION, questionText},
        {L"ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC", IDC_RESTART_QUESTION_STATIC, L"A restart is needed"},
        {L"ZTRVK_SHUTDOWN_BTN_RESTART", IDC_RESTART_BTN_RESTART, L"&Restart now"},
        {L"ZTRVK_SHUTDOWN_BTN_DELAY", IDC_RESTART_BTN_POSTPONE, L"Later"},
        {L"ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG", IDC_RESTART_TIME_LEFT_MSG, L"Restart in:"},
    };
    RestartRequest r;
    r.request.SetString(L"ZTRVK_SHUTDOWN_ASK_CAPTION", L"Contoso maintenance");
    for (const auto& text : texts) r.request.SetString(text.szwName, text.wstrText);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);

    EXPECT_EQ(L"Contoso maintenance", WindowText(prompt.window));
    for (const auto& text : texts) EXPECT_EQ(text.wstrText, Text(prompt.window, text.id)) << "control " << text.id;
    EXPECT_EQ(L"60", Text(prompt.window, IDC_RESTART_SECONDS_LEFT));

    const ControlInfo question = Control(prompt.window, IDC_RESTART_QUESTION);
    EXPECT_EQ(L"RichEdit20W", question.className);
    const LONG wanted = ES_MULTILINE | ES_READONLY | ES_CENTER | WS_VSCROLL;
    EXPECT_EQ(wanted, question.style & wanted);
    EXPECT_TRUE((question.style & WS_BORDER) || (question.exStyle & WS_EX_CLIENTEDGE)) << std::hex << question.exStyle;

    const ControlInfo window = DescribeWindow(prompt.window);
    EXPECT_TRUE(window.exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(window.style & WS_MINIMIZEBOX);
    EXPECT_EQ(nullptr, GetWindow(prompt.window, GW_OWNER));
    const int width = window.rect.right - window.rect.left, height = window.rect.bottom - window.rect.top;
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - width) / 2, window.rect.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - height) / 2, window.rect.top);

    ExpectRestartAnswer(prompt);
}

// Absent, empty and malformed texts all leave the template's text.
TEST(RestartPrompt, TemplateTextsWhereTheRequestHasNone) {
    struct Case {
        const char* what;
        std::function<void(Request&, const std::wstring&)> write;
    };
    const std::vector<Case> cases = {
        {"absent", [](Request&, const std::wstring&) {}},
        {"empty", [](Request& request, const std::wstring& name) { request.SetRaw(name, REG_SZ, "", 0); }},
        {"odd size", [](Request& request, const std::wstring& name) { request.SetRaw(name, REG_SZ, "a\0b", 3); }},
        {"no final NUL", [](Request& request, const std::wstring& name) { request.Set(RegValue::StringNoNul(name, L"x")); }},
        {"a number", [](Request& request, const std::wstring& name) { request.SetDword(name, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        for (const wchar_t* name : {L"ZTRVK_SHUTDOWN_ASK_CAPTION", L"ZTRVK_SHUTDOWN_ASK_QUESTION",
                                    L"ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC", L"ZTRVK_SHUTDOWN_BTN_RESTART",
                                    L"ZTRVK_SHUTDOWN_BTN_DELAY", L"ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG"})
            c.write(r.request, name);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        EXPECT_EQ(L"Zemtrak Pardix", WindowText(prompt.window));
        ExpectTexts(prompt.window, kTemplateTexts);
        ExpectRestartAnswer(prompt);
    }
}

// Before any countdown: the question line shows, the countdown is hidden, and
// Postpone can be pressed only with an ask period of at least one second.
TEST(RestartPrompt, PostponeNeedsAnAskPeriod) {
    struct Case {
        const char* what;
        std::optional<DWORD> ask, askPeriod;
        bool postponeEnabled;
    };
    const std::vector<Case> cases = {
        {"nothing given", {}, {}, false},
        {"ask without a period", 1, {}, false},
        {"a period of 300 s", {}, 300, true},
        {"a period of 1 s", 1, 1, true},
        {"a period but no ask", 0, 300, false},
        {"0x7FFFFFFF is the longest period", {}, 0x7FFFFFFF, true},
        {"0x80000000 counts as negative", {}, 0x80000000, false},
        {"0xFFFFFFFF counts as negative", 1, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        if (c.ask) r.Dword(L"ZTRVK_SHUTDOWN_ASK", *c.ask);
        if (c.askPeriod) r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", *c.askPeriod);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        EXPECT_EQ(c.postponeEnabled, Control(prompt.window, IDC_RESTART_BTN_POSTPONE).enabled);
        EXPECT_TRUE(Control(prompt.window, IDC_RESTART_BTN_RESTART).enabled);
        EXPECT_TRUE(Control(prompt.window, IDC_RESTART_QUESTION_STATIC).visible);
        EXPECT_FALSE(Control(prompt.window, IDC_RESTART_TIME_LEFT_MSG).visible);
        EXPECT_FALSE(Control(prompt.window, IDC_RESTART_SECONDS_LEFT).visible);
        ExpectRestartAnswer(prompt);
    }
}

// Postpone, Esc and the close box hide the prompt; the ask period brings it
// back, centred and top-most, and Restart still answers.
TEST(RestartPrompt, PostponedPromptComesBackAfterTheAskPeriod) {
    struct Case {
        const char* what;
        std::function<void(HWND)> postpone;
    };
    const std::vector<Case> cases = {
        {"Postpone clicked", [](HWND window) { PressButton(window, IDC_RESTART_BTN_POSTPONE, PressWay::Click); }},
        {"Postpone by keyboard", [](HWND window) { PressButton(window, IDC_RESTART_BTN_POSTPONE, PressWay::Keyboard); }},
        {"Esc", PressEscape},
        {"WM_CLOSE", PostClose},
        {"SC_CLOSE", PostCloseCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 2);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        c.postpone(prompt.window);
        ASSERT_TRUE(WaitWindowGone(prompt.window, kTickSlackMs));
        // Re-shown 2 s after the first show, counted in whole seconds: more
        // than one second after it, so not at once.
        EXPECT_TRUE(HoldsFor([&] { return !prompt.Visible(); }, 300));
        EXPECT_TRUE(WaitUntil([&] { return prompt.Visible(); }, 3000 + kTickSlackMs));
        EXPECT_TRUE(DescribeWindow(prompt.window).exStyle & WS_EX_TOPMOST);
        ExpectRestartAnswer(prompt);
    }
}

// Without an ask period Postpone is disabled, and as on Windows, whose dialog
// manager drops Esc and the close box while the IDCANCEL button is disabled,
// nothing but Restart (or withdrawal) moves the prompt.
TEST(RestartPrompt, WithoutAskPeriodThePromptStaysWhereItIs) {
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> presses = {
        {"Esc", PressEscape},
        {"WM_CLOSE", PostClose},
        {"SC_CLOSE", PostCloseCommand},
        {"Postpone command", [](HWND window) { PressButton(window, IDC_RESTART_BTN_POSTPONE, PressWay::Command); }},
    };
    for (const auto& [what, press] : presses) {
        SCOPED_TRACE(what);
        RestartRequest r;
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        EXPECT_FALSE(Control(prompt.window, IDC_RESTART_BTN_POSTPONE).enabled);
        press(prompt.window);
        EXPECT_TRUE(HoldsFor([&] { return prompt.Visible(); }, kSeveralTicksMs));
        ExpectRestartAnswer(prompt);
    }
}

// When the countdown starts at the first tick, and when it does not.
TEST(RestartPrompt, CountdownStartsAtTheFirstTickOnceTheForcedTimeHasCome) {
    const auto now = static_cast<DWORD>(std::time(nullptr));
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, DWORD>> values;
        bool countdown;
    };
    const std::vector<Case> cases = {
        {"immediately", {{L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1}}, true},
        {"immediately wins over a far force time",
         {{L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1}, {L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 3600}},
         true},
        {"force time 60", {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 60}}, true},
        {"force time 1", {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 1}}, true},
        {"force time -5", {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", static_cast<DWORD>(-5)}}, true},
        {"force time 100, started 50 s ago",
         {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 100}, {L"ZTRVK_SHUTDOWN_START", now - 50}},
         true},
        {"a start in the future counts as now",
         {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 100}, {L"ZTRVK_SHUTDOWN_START", now + 1000}},
         false},
        {"start 0 counts as now",
         {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 100}, {L"ZTRVK_SHUTDOWN_START", 0}}, false},
        {"force time 3600 started 1000 s ago",
         {{L"ZTRVK_SHUTDOWN_FORCE", 1}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 3600}, {L"ZTRVK_SHUTDOWN_START", now - 1000}},
         false},
        {"a force time without force", {{L"ZTRVK_SHUTDOWN_FORCE", 0}, {L"ZTRVK_SHUTDOWN_FORCE_TIME", 10}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 300);
        for (const auto& [name, value] : c.values) r.Dword(name, value);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        if (c.countdown) {
            EXPECT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
            ExpectCountdownLayout(prompt.window);
        } else {
            EXPECT_TRUE(HoldsFor([&] { return !prompt.CountdownShown(); }, kSeveralTicksMs));
            EXPECT_TRUE(Control(prompt.window, IDC_RESTART_BTN_POSTPONE).enabled);
        }
        ExpectRestartAnswer(prompt);
    }
}

// The seconds left go down with the clock, from 60, one value at a time.
TEST(RestartPrompt, CountdownDigitsFollowTheClock) {
    RestartRequest r;
    r.Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
    const ULONGLONG startedAt = GetTickCount64();

    std::vector<int> seen;
    while (GetTickCount64() - startedAt < 3500) {
        const std::wstring text = Text(prompt.window, IDC_RESTART_SECONDS_LEFT);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(std::wstring::npos, text.find_first_not_of(L"0123456789")) << Narrow(text);
        const int value = std::stoi(text);
        if (seen.empty() || seen.back() != value) seen.push_back(value);
        Sleep(50);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(60, seen.front());
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]) << "at " << i;
    // 3.5 s after the start: 57 or 56, give or take a tick, a rounding and a
    // late look at the start on a loaded machine.
    EXPECT_GE(seen.back(), 54);
    EXPECT_LE(seen.back(), 58);
    ExpectRestartAnswer(prompt);
}

// During the countdown nothing but Restart (or the end) closes or hides it.
TEST(RestartPrompt, PostponeEscAndCloseAreIgnoredDuringTheCountdown) {
    RestartRequest r;
    r.Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1).Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 300);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> presses = {
        {"Postpone clicked", [](HWND window) { PressButton(window, IDC_RESTART_BTN_POSTPONE, PressWay::Click); }},
        {"Postpone command", [](HWND window) { PressButton(window, IDC_RESTART_BTN_POSTPONE, PressWay::Command); }},
        {"command 7", [](HWND window) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0); }},
        {"Esc", PressEscape},
        {"WM_CLOSE", PostClose},
        {"SC_CLOSE", PostCloseCommand},
    };
    for (const auto& [what, press] : presses) {
        SCOPED_TRACE(what);
        press(prompt.window);
        EXPECT_TRUE(HoldsFor([&] { return prompt.Visible(); }, 700));
        EXPECT_FALSE(prompt.child.HasExited());
    }
    ExpectCountdownLayout(prompt.window);
    ExpectRestartAnswer(prompt);
}

TEST(RestartPrompt, RestartGives291ByClickCommandAndKeyboard) {
    for (PressWay way : {PressWay::Click, PressWay::Command, PressWay::Keyboard, PressWay::Enter}) {
        SCOPED_TRACE(PressWayName(way));
        RestartRequest r;
        r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 60);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        ExpectRestartAnswer(prompt, way);
    }
    // And during the countdown.
    RestartRequest r;
    r.Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
    ExpectRestartAnswer(prompt, PressWay::Keyboard);
}

TEST(RestartPrompt, RestartGives291ByRealMouseAndTheCloseBoxIsIgnoredWhilePostponeIsDisabled_Serial) {
    {
        // No ask period: Postpone is disabled from the start.
        RestartRequest r;
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        ClickCloseBox(prompt.window);
        EXPECT_TRUE(HoldsFor([&] { return prompt.Visible(); }, kSeveralTicksMs));
        ExpectRestartAnswer(prompt, PressWay::MouseInput);
    }
    RestartRequest r;
    r.Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1).Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 300);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
    ClickCloseBox(prompt.window);
    EXPECT_TRUE(HoldsFor([&] { return prompt.Visible(); }, kSeveralTicksMs));
    ExpectRestartAnswer(prompt, PressWay::MouseInput);
}

// A deleted request key ends the prompt at the next tick with exit code 0,
// shown, postponed or counting down.
TEST(RestartPrompt, WithdrawalEndsWithZeroWithinATick) {
    struct Case {
        const char* what;
        DWORD immediately;
        bool postpone;
    };
    const std::vector<Case> cases = {{"shown", 0, false}, {"postponed", 0, true}, {"counting down", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 300).Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", c.immediately);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        if (c.postpone) {
            PressButton(prompt.window, IDC_RESTART_BTN_POSTPONE, PressWay::Click);
            ASSERT_TRUE(WaitWindowGone(prompt.window, kTickSlackMs));
        }
        if (c.immediately) {
            ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
        }
        const ULONGLONG withdrawnAt = GetTickCount64();
        r.request.Withdraw();
        EXPECT_EQ(std::optional<DWORD>(0), prompt.ExitCode());
        // Half a second to the next tick, then the process's own end.
        EXPECT_LT(GetTickCount64() - withdrawnAt, 500u + kTickSlackMs);
    }
}

// Long (about a minute): the countdown runs out by itself and answers 564,
// 60 s after the first tick whatever the force time says.
TEST(RestartPrompt, Countdown564_Long) {
    RestartRequest r;
    r.Dword(L"ZTRVK_SHUTDOWN_IMMEDIATELY", 1).Dword(L"ZTRVK_SHUTDOWN_FORCE", 1);
    r.Dword(L"ZTRVK_SHUTDOWN_FORCE_TIME", 3600);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, kTickSlackMs));
    const ULONGLONG startedAt = GetTickCount64();
    EXPECT_EQ(std::optional<DWORD>(564), prompt.ExitCode(75000));
    const ULONGLONG elapsed = GetTickCount64() - startedAt;
    // 60 s counted in whole seconds of the clock, read every half second,
    // with slack for a loaded machine at both ends.
    EXPECT_GE(elapsed, 57000u);
    EXPECT_LE(elapsed, 64000u);
}

// A minimised prompt comes back restored: at the re-show, and when the
// countdown starts.
TEST(RestartPrompt, MinimisedPromptIsRestoredWhenItComesBack) {
    struct Case {
        const char* what;
        DWORD forceTime;  // with force
        DWORD askPeriod;
    };
    const std::vector<Case> cases = {{"re-show", 3600, 2}, {"countdown start", 62, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRequest r;
        r.Dword(L"ZTRVK_SHUTDOWN_FORCE", 1).Dword(L"ZTRVK_SHUTDOWN_FORCE_TIME", c.forceTime);
        r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", c.askPeriod);
        RunningPrompt prompt(r.request);
        ASSERT_NE(nullptr, prompt.window);
        const RECT shownAt = DescribeWindow(prompt.window).rect;
        PostMessageW(prompt.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(WaitUntil([&] { return IsIconic(prompt.window) != FALSE; }, kTickSlackMs));
        EXPECT_TRUE(WaitUntil([&] { return !IsIconic(prompt.window); }, 3000 + kTickSlackMs));
        EXPECT_TRUE(prompt.Visible());
        const RECT restoredAt = DescribeWindow(prompt.window).rect;
        EXPECT_TRUE(EqualRect(&shownAt, &restoredAt));
        ExpectRestartAnswer(prompt);
    }
}

// What the user sees, for the README: build/screenshots/restart.bmp, and
// restart_countdown.bmp once the forced countdown runs.
TEST(RestartPrompt, Screenshot_Serial) {
    RestartRequest r;
    r.request.SetString(L"ZTRVK_SHUTDOWN_ASK_CAPTION", L"Zemtrak Pardix - restart")
        .SetString(L"ZTRVK_SHUTDOWN_ASK_QUESTION",
                   L"Security updates were installed on this computer.\r\n"
                   L"Please save your work and restart now, or postpone the restart for an hour.")
        .SetString(L"ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC", L"OS restart is required")
        .SetString(L"ZTRVK_SHUTDOWN_BTN_RESTART", L"Restart now")
        .SetString(L"ZTRVK_SHUTDOWN_BTN_DELAY", L"Postpone")
        .SetString(L"ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG", L"The computer restarts in (seconds):");
    r.Dword(L"ZTRVK_SHUTDOWN_ASK_PERIOD", 3600).Dword(L"ZTRVK_SHUTDOWN_FORCE", 1).Dword(L"ZTRVK_SHUTDOWN_FORCE_TIME", 64);
    RunningPrompt prompt(r.request);
    ASSERT_NE(nullptr, prompt.window);
    EXPECT_TRUE(SaveWindowScreenshot(prompt.window, L"restart"));

    // The countdown starts 4 s after the start; shot once it has counted a little.
    ASSERT_TRUE(WaitUntil([&] { return prompt.CountdownShown(); }, 5000 + kTickSlackMs));
    ASSERT_TRUE(WaitUntil([&] { return Text(prompt.window, IDC_RESTART_SECONDS_LEFT) != L"60"; }, 2000 + kTickSlackMs));
    Sleep(200);  // the digits' repaint
    EXPECT_TRUE(SaveWindowScreenshot(prompt.window, L"restart_countdown"));
    ExpectRestartAnswer(prompt);
}
