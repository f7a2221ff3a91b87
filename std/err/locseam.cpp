// Until the localisation module is built, texts stay as written and a
// template's numbered inserts stay unfilled.
#include "std/err/errloc.h"

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace ZTSTD {
std::wstring LocalizeString(const wchar_t* szwText) { return szwText ? szwText : L""; }
}  // namespace ZTSTD

bool ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, std::wstring& wstrResult,
                          const wchar_t* szwDefaultText) {
    std::wstring wstrRegistered;
    // The result can be ignored: on a miss wstrRegistered stays empty and the default text is used
    // below.
    ZTERR_LookupText(ZTERR::TextKind::Template, szwModule, nId, wstrRegistered);
    wstrResult = ZTSTD::LocalizeString(wstrRegistered.c_str());
    if (wstrResult.empty())
        wstrResult = szwDefaultText ? szwDefaultText : L"";
    return !wstrResult.empty();
}

bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, std::wstring& wstrResult) {
    // Cleared first, so every false return leaves an empty text.
    wstrResult.clear();
    if (!pError || !pError->GetError2())
        return false;
    ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
    if (!pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)))
        return false;
    const int nId = pLoc->LocGetFormatId();
    const wchar_t* szwFormat = pLoc->LocGetFormatString();
    // Id 0 is accepted when a format string exists, and a nonzero id without one relies on the
    // registered template.
    if (nId == 0 && (!szwFormat || !*szwFormat))
        return false;
    ZTERR_GetLocTemplate(pLoc->LocGetModule(), nId, wstrResult, szwFormat);
    return !wstrResult.empty();
}

// Builds "#id (subcode) text", leaving out a zero subcode: id 1182, subcode 0 and text
// "Unspecified error" give "#1182 Unspecified error".
std::wstring ZTERR_GetShortErrorDescription(ZTERR::Error* pError) {
    if (!pError)
        return std::wstring();
    std::wstring wstrText = L"#" + std::to_wstring(pError->GetId());
    const int nSubcode = pError->GetErrorSubcode();
    // The cast keeps a negative subcode positive in the text: 0x80070005 prints as 2147942405.
    if (nSubcode != 0)
        wstrText += L" (" + std::to_wstring(static_cast<unsigned>(nSubcode)) + L") ";
    else
        wstrText += L" ";
    std::wstring wstrLocalized;
    // The plain message is the fallback, also when localisation yields an empty text.
    if (ZTERR_IsErrorLocalized(pError) && ZTERR_GetLocalizedMessage(pError, wstrLocalized))
        wstrText += wstrLocalized;
    else if (const wchar_t* szwMessage = pError->GetMsg())
        wstrText += szwMessage;
    return wstrText;
}
