// The restart request: its texts (into the prompt-text globals) and numbers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "afxlite/afxregkey.h"

inline constexpr wchar_t ZTRVK_SHUTDOWN_ASK_CAPTION[] = L"ZTRVK_SHUTDOWN_ASK_CAPTION";
inline constexpr wchar_t ZTRVK_SHUTDOWN_ASK_QUESTION[] = L"ZTRVK_SHUTDOWN_ASK_QUESTION";
inline constexpr wchar_t ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC[] = L"ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC";
inline constexpr wchar_t ZTRVK_SHUTDOWN_BTN_RESTART[] = L"ZTRVK_SHUTDOWN_BTN_RESTART";
inline constexpr wchar_t ZTRVK_SHUTDOWN_BTN_DELAY[] = L"ZTRVK_SHUTDOWN_BTN_DELAY";
inline constexpr wchar_t ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG[] = L"ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG";
inline constexpr wchar_t ZTRVK_SHUTDOWN_IMMEDIATELY[] = L"ZTRVK_SHUTDOWN_IMMEDIATELY";
inline constexpr wchar_t ZTRVK_SHUTDOWN_FORCE[] = L"ZTRVK_SHUTDOWN_FORCE";
inline constexpr wchar_t ZTRVK_SHUTDOWN_FORCE_TIME[] = L"ZTRVK_SHUTDOWN_FORCE_TIME";
inline constexpr wchar_t ZTRVK_SHUTDOWN_ASK[] = L"ZTRVK_SHUTDOWN_ASK";
inline constexpr wchar_t ZTRVK_SHUTDOWN_ASK_PERIOD[] = L"ZTRVK_SHUTDOWN_ASK_PERIOD";
inline constexpr wchar_t ZTRVK_SHUTDOWN_START[] = L"ZTRVK_SHUTDOWN_START";

struct RestartRequest {
    bool bImmediately = false;
    bool bForce = false;
    int32_t nForceTime = 0;      // seconds
    bool bAsk = true;
    int32_t nAskPeriod = 0;      // seconds
    int64_t llStartTime = 0;     // seconds since 1970 UTC
};

// Reads the six texts into the prompt-text globals, then the six numbers.
// False when a number exists but cannot be read as REG_DWORD.
bool ReadRestartRequest(const CRegKey& key, RestartRequest& request);
