// The restart prompt (mode 1): Restart / Postpone, turning into a forced countdown.
#pragma once

#include <cstdint>

// Runs the prompt modally and returns the stored answer it leaves
// (291 Restart, 564 countdown over, unchanged when the request was withdrawn).
int ShowRestartPrompt(bool bAsk, int32_t nAskPeriod, bool bForce, int32_t nForceTime, bool bImmediately,
                      int64_t llStartTime);
