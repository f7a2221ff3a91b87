/*
 * Loads a restart request from an open registry key. The texts go straight into globals, while the
 * numbers are collected in locals and copied to the request only after all six reads succeed. A
 * failed number read therefore leaves the request untouched, but the texts have already been
 * replaced.
 */
#include "rovik/ombrel/restartrequest.h"

#include <ctime>

#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/regstring.h"

namespace {

// False on a read error; an absent value keeps dwValue as it is.
bool ReadNumber(const CRegKey& key, const wchar_t* szwName, DWORD& dwValue)
{
    // Read into a local so that a failed query cannot disturb the caller's default.
    DWORD dwRead = 0;
    const LONG nResult = key.QueryDWORDValue(szwName, dwRead);
    if (nResult == ERROR_FILE_NOT_FOUND) return true;
    if (nResult != ERROR_SUCCESS) return false;
    dwValue = dwRead;
    return true;
}

}  // namespace

bool ReadRestartRequest(const CRegKey& key, RestartRequest& request)
{
    // An empty text (absent or malformed) leaves the template's text in the prompt.
    g_strRestartCaption = ReadRegString(key, ZTRVK_SHUTDOWN_ASK_CAPTION);
    g_strRestartQuestion = ReadRegString(key, ZTRVK_SHUTDOWN_ASK_QUESTION);
    g_strRestartQuestionStatic = ReadRegString(key, ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC);
    g_strRestartBtnRestart = ReadRegString(key, ZTRVK_SHUTDOWN_BTN_RESTART);
    g_strRestartBtnPostpone = ReadRegString(key, ZTRVK_SHUTDOWN_BTN_DELAY);
    g_strRestartTimeLeft = ReadRegString(key, ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG);

    // These defaults stand for absent values: asking is on, the rest is off or zero.
    DWORD dwImmediately = 0, dwForce = 0, dwForceTime = 0, dwAsk = 1, dwAskPeriod = 0, dwStart = 0;
    const bool bRead = ReadNumber(key, ZTRVK_SHUTDOWN_IMMEDIATELY, dwImmediately)
                    && ReadNumber(key, ZTRVK_SHUTDOWN_FORCE, dwForce)
                    && ReadNumber(key, ZTRVK_SHUTDOWN_FORCE_TIME, dwForceTime)
                    && ReadNumber(key, ZTRVK_SHUTDOWN_ASK, dwAsk)
                    && ReadNumber(key, ZTRVK_SHUTDOWN_ASK_PERIOD, dwAskPeriod)
                    && ReadNumber(key, ZTRVK_SHUTDOWN_START, dwStart);
    if (!bRead) return false;

    request.bImmediately = dwImmediately != 0;
    request.bForce = dwForce != 0;
    // From 0x80000000 up the value turns negative: 0xFFFFFFFF becomes -1.
    request.nForceTime = static_cast<int32_t>(dwForceTime);
    request.bAsk = dwAsk != 0;
    request.nAskPeriod = static_cast<int32_t>(dwAskPeriod);
    // A start in the future, or none, counts as now.
    const int64_t llNow = ::_time64(nullptr);
    // If now is 1000, a stored 900 is kept, while 0, 1000 and 1100 all give 1000.
    request.llStartTime = (dwStart != 0 && static_cast<int64_t>(dwStart) < llNow) ? static_cast<int64_t>(dwStart) : llNow;
    return true;
}
