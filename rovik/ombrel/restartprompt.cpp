#include "rovik/ombrel/restartprompt.h"

#include "rovik/ombrel/globals.h"

int ShowRestartPrompt(bool /*bAsk*/, int32_t /*nAskPeriod*/, bool /*bForce*/, int32_t /*nForceTime*/,
                      bool /*bImmediately*/, int64_t /*llStartTime*/)
{
    // The prompt window is not built yet: the run ends as a withdrawn request does.
    return g_nStoredAnswer;
}
