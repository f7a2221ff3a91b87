// The request that the management agent leaves in the registry for one run.
#pragma once

#include <windows.h>

#include "afxlite/afxstr.h"

// Under HKEY_LOCAL_MACHINE, followed by the request id.
inline constexpr wchar_t kRequestKeyPrefix[] = L"Software\\ZemtrakLab\\Components\\34\\1103\\1.0.0.0\\MESSAGES\\";

// Which dialog the request asks for.
inline constexpr wchar_t ZTRVK_MSG_MODE[] = L"ZTRVK_MSG_MODE";
enum : DWORD {
    ZTRVK_MODE_MESSAGE = 0,
    ZTRVK_MODE_RESTART = 1,
    ZTRVK_MODE_BLOCKING = 2,
};

// The message dialog's texts.
inline constexpr wchar_t ZTRVK_MSG_CAPTION[] = L"ZTRVK_MSG_CAPTION";
inline constexpr wchar_t ZTRVK_MSG_TEXT[] = L"ZTRVK_MSG_TEXT";

CStringW GetRequestKeyPath(const CStringW& strRequestId);

// True when the request key of the current request id can no longer be
// opened: the agent deleted it to withdraw the request.
bool IsRequestWithdrawn();
