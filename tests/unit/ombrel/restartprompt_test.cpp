/*
 * Tests the timing of the restart prompt without waiting, as the clock class gets the current time
 * as an argument. ComputeForcedTime turns the settings into the moment the countdown begins,
 * ComputeEffectiveAskPeriod gives the interval between re-shows, and both feed RestartPromptClock,
 * whose Tick says what to do now. The clock keeps state from tick to tick, so the order of the
 * ticks in a list matters. A last test compares the prompt's dialog template in ombrel.exe with
 * the expected layout.
 */
#include <windows.h>
#include <richedit.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "rovik/ombrel/restartprompt_clock.h"
#include "unit/ombrel/dlgtemplate_reader.h"

namespace {

// A fixed start keeps the results independent of the machine's clock. It is large enough that the
// ordinary negative force times here stay above zero.
constexpr int64_t kStart = 1'800'000'000;  // some time in 2027

TEST(RestartPromptClock, ForcedTime)
{
    struct Row {
        const char* szCase;
        bool bForce;
        int32_t nForceTime;
        bool bImmediately;
        int64_t llExpected;
    };
    // The forced time is start + force time - 60, so that the 60 s countdown ends at the force
    // time. For INT32_MIN the sum is 1,800,000,000 - 2,147,483,648 - 60, which is below zero; the
    // expected 1 keeps it a valid time in the past. Immediately gives the start itself, with
    // nothing subtracted.
    const std::vector<Row> rows = {
        {"no force, not immediately", false, 3600, false, kRestartNotSet},
        {"the countdown ends at the force time", true, 3600, false, kStart + 3600 - 60},
        {"force time 60 starts at the start", true, 60, false, kStart},
        {"force time 0 lies before the start", true, 0, false, kStart - 60},
        {"a negative force time counts back", true, -100, false, kStart - 160},
        {"0x80000000 reaches before 1970 and forces at once", true, INT32_MIN, false, 1},
        {"immediately without force", false, 0, true, kStart},
        {"immediately wins over force", true, 3600, true, kStart},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.llExpected, ComputeForcedTime(row.bForce, row.nForceTime, row.bImmediately, kStart))
            << row.szCase;
}

TEST(RestartPromptClock, EffectiveAskPeriodAndPostpone)
{
    struct Row {
        bool bAsk;
        uint32_t dwAskPeriod;  // as the registry holds it
        int32_t nExpected;
        bool bCanPostpone;
    };
    // The registry holds an unsigned number but the period is signed, so values from 0x80000000 up
    // turn negative. They pass through unchanged, and postponing is possible just when the period
    // is above zero. Without bAsk the period is 0 whatever is stored.
    const std::vector<Row> rows = {
        {true, 0, 0, false},
        {true, 1, 1, true},
        {true, 300, 300, true},
        {false, 300, 0, false},
        {true, 0x7FFFFFFF, 0x7FFFFFFF, true},
        {true, 0x80000000, INT32_MIN, false},
        {true, 0xFFFFFFFF, -1, false},
    };
    for (const Row& row : rows) {
        const int32_t nPeriod = ComputeEffectiveAskPeriod(row.bAsk, static_cast<int32_t>(row.dwAskPeriod));
        EXPECT_EQ(row.nExpected, nPeriod) << row.bAsk << " " << row.dwAskPeriod;
        EXPECT_EQ(row.bCanPostpone, RestartPromptClock(kRestartNotSet, nPeriod, kStart).CanPostpone())
            << row.dwAskPeriod;
    }
}

struct Expect {
    int64_t llAt;
    RestartTick action;
    // Compared for ShowSeconds and CountdownOver alone; rows with another action leave it at 0.
    uint32_t nSeconds = 0;
};

// Ticks at the times given (several ticks may fall in one second) and
// checks what each one does.
void ExpectTicks(RestartPromptClock clock, const std::vector<Expect>& ticks)
{
    // The clock was taken by value, so each list of ticks plays on a copy of its own and starts
    // from a fresh state.
    for (const Expect& tick : ticks) {
        const RestartTickResult result = clock.Tick(tick.llAt);
        // The cast to int gives a readable number in the failure message, which a scoped enum
        // would not print by itself.
        EXPECT_EQ(static_cast<int>(tick.action), static_cast<int>(result.action)) << "at +" << tick.llAt - kStart;
        if (tick.action == RestartTick::ShowSeconds || tick.action == RestartTick::CountdownOver) {
            EXPECT_EQ(tick.nSeconds, result.nSecondsLeft) << "at +" << tick.llAt - kStart;
        }
    }
}

TEST(RestartPromptClock, CountdownStartsAtTheFirstTickForImmediatelyAndShortForceTimes)
{
    // These come to kStart, kStart, kStart - 59, kStart - 65 and 1. None lies after the first
    // tick, so the countdown is due at once in each case.
    for (const int64_t llForced : {ComputeForcedTime(false, 0, true, kStart), ComputeForcedTime(true, 60, false, kStart),
                                   ComputeForcedTime(true, 1, false, kStart), ComputeForcedTime(true, -5, false, kStart),
                                   ComputeForcedTime(true, INT32_MIN, false, kStart)}) {
        RestartPromptClock clock(llForced, 0, kStart);
        // Constructing the clock does not start the countdown, even if its time has passed; the
        // first Tick does.
        EXPECT_FALSE(clock.CountdownRunning());
        EXPECT_EQ(RestartTick::StartCountdown, clock.Tick(kStart).action) << llForced - kStart;
        EXPECT_TRUE(clock.CountdownRunning());
    }
}

TEST(RestartPromptClock, CountdownWritesEachSecondOnceAndEndsAtZero)
{
    // The number shown is 60 less the seconds since the countdown began, and a tick that would
    // repeat the last number gives None. The starting tick carries no number, so the next one in
    // the same second still has 60 to show.
    ExpectTicks(RestartPromptClock(kStart, 0, kStart),
                {
                    {kStart, RestartTick::StartCountdown},
                    {kStart, RestartTick::ShowSeconds, 60},  // the second half of the same second
                    {kStart + 1, RestartTick::ShowSeconds, 59},
                    {kStart + 1, RestartTick::None},
                    {kStart + 2, RestartTick::ShowSeconds, 58},
                    {kStart + 30, RestartTick::ShowSeconds, 30},  // a late tick skips digits
                    {kStart + 59, RestartTick::ShowSeconds, 1},
                    {kStart + 60, RestartTick::CountdownOver, 0},
                });
    // A clock that jumped past the end gives 0, not a negative count.
    ExpectTicks(RestartPromptClock(kStart, 0, kStart), {
                                                           {kStart, RestartTick::StartCountdown},
                                                           {kStart + 500, RestartTick::CountdownOver, 0},
                                                       });
}

TEST(RestartPromptClock, ForceTimeInTheFutureWaitsThenCounts)
{
    // Started 1000 s ago with a force time of 3600: the countdown begins
    // 2540 s after the prompt first shows and ends 3600 s after the start.
    const int64_t llStart = kStart - 1000;
    // The forced time is kStart - 1000 + 3600 - 60 = kStart + 2540. One second earlier nothing may
    // happen yet, and 60 s later, at kStart + 2600, the count is over.
    ExpectTicks(RestartPromptClock(ComputeForcedTime(true, 3600, false, llStart), 0, kStart),
                {
                    {kStart, RestartTick::None},
                    {kStart + 2539, RestartTick::None},
                    {kStart + 2540, RestartTick::StartCountdown},
                    {kStart + 2541, RestartTick::ShowSeconds, 59},
                    {llStart + 3600, RestartTick::CountdownOver, 0},
                });
}

TEST(RestartPromptClock, ReshowEveryAskPeriodUntilTheCountdown)
{
    // The re-show at +7 comes one second late and moves the next one to +10. The countdown is due
    // at that same moment and wins, and from then on the period of 3 has no effect.
    ExpectTicks(RestartPromptClock(kStart + 10, 3, kStart),
                {
                    {kStart, RestartTick::None},
                    {kStart + 2, RestartTick::None},
                    {kStart + 3, RestartTick::Reshow},
                    {kStart + 3, RestartTick::None},
                    {kStart + 5, RestartTick::None},
                    {kStart + 7, RestartTick::Reshow},  // counted from the last show
                    {kStart + 10, RestartTick::StartCountdown},
                    {kStart + 13, RestartTick::ShowSeconds, 57},  // no re-show while counting
                });
}

TEST(RestartPromptClock, NoPeriodNoForceNothingEverHappens)
{
    // A period of zero or less means no re-show, and kRestartNotSet must not be taken for a time
    // that has passed.
    for (const int32_t nPeriod : {0, -1, INT32_MIN}) {
        RestartPromptClock clock(kRestartNotSet, nPeriod, kStart);
        // The last time lies 2^32 s ahead, so an elapsed time cut to 32 bits would show up as 0
        // here.
        for (int64_t llAt : {kStart, kStart + 1, kStart + 100000, kStart + 0x100000000LL})
            EXPECT_EQ(RestartTick::None, clock.Tick(llAt).action) << nPeriod;
        EXPECT_FALSE(clock.CountdownRunning());
    }
}

}  // namespace

namespace {

TEST(RestartPromptTemplate, Dialog101AsBuilt)
{
    const std::optional<dlgtest::DlgTemplate> dlg = dlgtest::ReadOmbrelDialogTemplate(101);
    ASSERT_TRUE(dlg.has_value()) << "ombrel.exe and its dialog 101";
    // Not visible: the prompt shows itself once filled, centred and top-most.
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER
                                 | DS_SETFOREGROUND | DS_SETFONT),
              dlg->style);
    EXPECT_EQ(0u, dlg->exStyle);
    // Position and size are compared as one vector, so a failure prints all four numbers together.
    EXPECT_EQ((std::vector<short>{0, 0, 322, 140}), (std::vector<short>{dlg->x, dlg->y, dlg->cx, dlg->cy}));
    EXPECT_EQ(L"Zemtrak Pardix", dlg->caption);
    EXPECT_EQ(8, dlg->pointSize);
    EXPECT_EQ(L"MS Shell Dlg", dlg->typeface);

    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Items 1001, 1002 and 1003 share the row at y = 105 and are all visible in the template, so
    // 1001 overlaps the other two until the program hides some of them. The text "60" matches the
    // first number of the countdown. Postpone has the id 2, which is IDCANCEL, so the Esc key
    // counts as a press of it.
    const std::vector<dlgtest::ExpectedItem> expected = {
        {1000, L"RichEdit20W", L"", 5, 5, 310, 95, child | ES_READONLY | ES_MULTILINE | ES_CENTER | WS_BORDER | WS_VSCROLL},
        {1001, L"Static", L"OS restart is required", 5, 105, 310, 8, child | WS_GROUP | SS_CENTER},
        {6, L"Button", L"Restart", 110, 120, 100, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
        {2, L"Button", L"Postpone", 215, 120, 100, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
        {1002, L"Static", L"Seconds left:", 5, 105, 289, 8, child | WS_GROUP | SS_RIGHT},
        {1003, L"Static", L"60", 300, 105, 16, 10, child | WS_GROUP | SS_LEFT},
    };
    dlgtest::ExpectItems(*dlg, expected);
}

}  // namespace
