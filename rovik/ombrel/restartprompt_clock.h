// The restart prompt's clock: when the prompt comes back, when the forced
// countdown starts, what it shows and when it runs out. Pure: the dialog
// feeds it the current time (whole seconds since 1970 UTC) on every tick.
#pragma once

#include <cstdint>

inline constexpr int64_t kRestartNotSet = -1;
inline constexpr int64_t kCountdownSeconds = 60;

// The countdown starts this long before the request's force time runs out,
// so the restart answer comes at start + force time; immediately starts it
// at the start time whatever force says. Not set: -1.
int64_t ComputeForcedTime(bool bForce, int32_t nForceTime, bool bImmediately, int64_t llStartTime);

// Seconds between re-shows; below 1 the prompt is never re-shown and cannot
// be postponed. The period is signed: 0x80000000 and above are negative.
int32_t ComputeEffectiveAskPeriod(bool bAsk, int32_t nAskPeriod);

enum class RestartTick {
    None,
    StartCountdown,  // hide the question line, show the countdown, disable Postpone, show the prompt
    ShowSeconds,     // write the seconds left
    CountdownOver,   // write 0 and end with the countdown answer
    Reshow,          // show the prompt again
};

struct RestartTickResult {
    RestartTick action = RestartTick::None;
    uint32_t nSecondsLeft = 0;  // with ShowSeconds and CountdownOver
};

class RestartPromptClock {
public:
    RestartPromptClock(int64_t llForcedTime, int32_t nAskPeriod, int64_t llNow) noexcept
        : m_llForcedTime(llForcedTime), m_nAskPeriod(nAskPeriod), m_llLastShown(llNow) {}

    bool CountdownRunning() const noexcept { return m_llCountdownEnd != kRestartNotSet; }
    bool CanPostpone() const noexcept { return m_nAskPeriod >= 1; }
    int64_t ForcedTime() const noexcept { return m_llForcedTime; }
    int32_t AskPeriod() const noexcept { return m_nAskPeriod; }

    // One 500 ms tick at time llNow.
    RestartTickResult Tick(int64_t llNow) noexcept;

private:
    int64_t m_llForcedTime;
    int32_t m_nAskPeriod;
    int64_t m_llLastShown;
    int64_t m_llCountdownEnd = kRestartNotSet;
    int32_t m_nLastSecondsShown = -1;
};
