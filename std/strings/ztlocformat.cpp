/*
 * Offers raw-pointer forms of the formatting and localization calls. Each one runs the
 * std::wstring version and then copies the result through ToHeapString into a heap string handed
 * to the caller.
 */
#include "std/conv/ztlocformat.h"

#include <string>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"
#include "std/memory/ztheapstring.h"

namespace {

// The line comes from the calling function, so an OutOfMemory error names the place that asked for
// the copy.
void ToHeapString(const std::wstring& wstrText, wchar_t** ppwszResult, int nLine) {
    ZTSTD_CHECK_OUT_PARAM(ppwszResult);
    *ppwszResult = ZTSTD_AllocHeapString(wstrText.c_str(), static_cast<int>(wstrText.size()));
    if (!*ppwszResult)
        ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

}  // namespace

void ZTSTD_FormatInserts(const wchar_t* szwFormat, const wchar_t** pArgs, int nCount, wchar_t** ppwszResult) {
    std::wstring wstrResult;
    ZTSTD_FormatInsertsText(szwFormat, pArgs, nCount, wstrResult);
    ToHeapString(wstrResult, ppwszResult, __LINE__);
}

void ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, wchar_t** ppwszResult, const wchar_t* szwDefaultText) {
    std::wstring wstrResult;
    // The std::wstring argument selects the other overload, so this is no recursion.
    ZTERR_GetLocTemplate(szwModule, nId, wstrResult, szwDefaultText);
    ToHeapString(wstrResult, ppwszResult, __LINE__);
}

bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, wchar_t** ppwszResult) {
    std::wstring wstrResult;
    // On false the output pointer is neither checked nor written.
    if (!ZTERR_GetLocalizedMessage(pError, wstrResult))
        return false;
    ToHeapString(wstrResult, ppwszResult, __LINE__);
    return true;
}
