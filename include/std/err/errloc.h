// Localised texts of errors. The localisation module replaces these bodies
// with the translating ones; until then a template is used as registered.
#pragma once

#include <string>

#include "std/err/error.h"

namespace ZTSTD {
std::wstring LocalizeString(const wchar_t* szwText);
}

// The template registered for (module, id), else the default (null = empty).
bool ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, std::wstring& wstrResult,
                          const wchar_t* szwDefaultText);
// The localised message of an error; true when one was produced.
bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, std::wstring& wstrResult);
// The user-facing part of an error's description: "#" and the code, the
// subcode in brackets when there is one, then the localised message or,
// without one, the message. Empty for null.
std::wstring ZTERR_GetShortErrorDescription(ZTERR::Error* pError);
