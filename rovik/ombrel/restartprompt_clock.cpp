#include "rovik/ombrel/restartprompt_clock.h"

#include <algorithm>

int64_t ComputeForcedTime(bool bForce, int32_t nForceTime, bool bImmediately, int64_t llStartTime)
{
    int64_t llForcedTime = kRestartNotSet;
    // A force time so far back that the sum falls before 1970 still forces the
    // restart: the countdown is due at once, like any other past force time.
    if (bForce) llForcedTime = std::max<int64_t>(1, llStartTime + nForceTime - kCountdownSeconds);
    if (bImmediately) llForcedTime = llStartTime;
    return llForcedTime;
}

int32_t ComputeEffectiveAskPeriod(bool bAsk, int32_t nAskPeriod)
{
    return bAsk ? nAskPeriod : 0;
}

RestartTickResult RestartPromptClock::Tick(int64_t llNow) noexcept
{
    if (m_llForcedTime > 0 && llNow >= m_llForcedTime) {
        if (!CountdownRunning()) {
            m_llCountdownEnd = llNow + kCountdownSeconds;
            return {RestartTick::StartCountdown, 0};
        }
        int64_t llLeft = m_llCountdownEnd - llNow;
        if (llLeft < 0) llLeft = 0;
        // Rewriting the same digits every tick would only flicker.
        if (llLeft == m_nLastSecondsShown) return {};
        m_nLastSecondsShown = static_cast<int32_t>(llLeft);
        const auto nLeft = static_cast<uint32_t>(llLeft);
        return {llLeft == 0 ? RestartTick::CountdownOver : RestartTick::ShowSeconds, nLeft};
    }
    if (m_nAskPeriod > 0 && llNow - m_llLastShown >= m_nAskPeriod) {
        m_llLastShown = llNow;
        return {RestartTick::Reshow, 0};
    }
    return {};
}
