/*
 * Builds the translated text of an error from its localisation record. The template registered for
 * module and id goes through the installed translator, a default text steps in when that gives
 * nothing, and the record's parameters then fill the inserts. The translator is one atomic pointer
 * for the whole process and can be exchanged while other threads translate.
 */
#include <atomic>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"

namespace {
std::atomic<ZTSTD_TranslateFn> g_pfnTranslate{nullptr};
}  // namespace

void ZTSTD_SetTranslator(ZTSTD_TranslateFn pfnTranslate) { g_pfnTranslate.store(pfnTranslate); }

std::wstring ZTSTD::LocalizeString(const wchar_t* szwText) {
    std::wstring wstrResult;
    // Loaded once, so the test and the call use the same function even if the translator is
    // changed in between.
    if (const ZTSTD_TranslateFn pfnTranslate = g_pfnTranslate.load())
        pfnTranslate(szwText, wstrResult);
    else
        wstrResult = szwText ? szwText : L"";
    return wstrResult;
}

bool ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, std::wstring& wstrResult,
                          const wchar_t* szwDefaultText) {
    std::wstring wstrRegistered;
    ZTERR_LookupText(ZTERR::TextKind::Template, szwModule, nId, wstrRegistered);
    wstrResult = ZTSTD::LocalizeString(wstrRegistered.c_str());
    // The default is used as given, without translation, and only when lookup and translator
    // together left nothing. The return value tells whether there is a text at all.
    if (wstrResult.empty())
        wstrResult = szwDefaultText ? szwDefaultText : L"";
    return !wstrResult.empty();
}

bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, std::wstring& wstrResult) {
    wstrResult.clear();
    if (!pError || !pError->GetError2())
        return false;
    ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
    if (!pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)) || !pLoc)
        return false;
    const int nId = pLoc->LocGetFormatId();
    const wchar_t* szwFormat = pLoc->LocGetFormatString();
    // Either an id or a stored format is enough to go on; only a record with neither is turned
    // down.
    if (nId == 0 && (!szwFormat || !*szwFormat))
        return false;
    std::wstring wstrTemplate;
    // Looks the template up again, so a translator installed after the error was made takes
    // effect. The format stored in the record is the fallback.
    if (!ZTERR_GetLocTemplate(pLoc->LocGetModule(), nId, wstrTemplate, szwFormat))
        return false;
    const int nCount = pLoc->LocGetParCount();
    std::vector<const wchar_t*> vecArgs;
    // LocGetPar counts from 1 and the array from 0, so parameter 1 lands in element 0, where
    // insert %1 looks for it.
    for (int i = 1; i <= nCount; ++i)
        vecArgs.push_back(pLoc->LocGetPar(i));
    ZTSTD_FormatInsertsText(wstrTemplate.c_str(), vecArgs.data(), nCount, wstrResult);
    return !wstrResult.empty();
}
