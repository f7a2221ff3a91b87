/*
 * Attaches a message template with the paths involved to an I/O error, and gives catch blocks one
 * shared way to convert, trace, label and raise again what they caught.
 */
#include <cwchar>
#include <string>

#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztioretry.h"

void ZTSTD_SetIoErrorLocalization(ZTERR::Error* pError, int nId, const wchar_t* szwName1, const wchar_t* szwName2) {
    if (!pError)
        return;
    const wchar_t* szwModule = pError->GetModule() ? pError->GetModule() : L"";
    // Eight hex digits and the terminator fit easily.
    wchar_t szwCode[16] = {};
    std::swprintf(szwCode, 16, L"%x", static_cast<unsigned>(pError->GetId()));
    // Module ZTSTD with id 1194 gives "ZTSTD/0x4aa".
    const std::wstring wstrCode = std::wstring(szwModule) + L"/0x" + szwCode;
    const wchar_t* szwMessage = pError->GetMsg() ? pError->GetMsg() : L"";
    ZTERR_SetErrorLoc(pError, nId, szwModule, wstrCode.c_str(), szwMessage, szwName1 ? szwName1 : L"", szwName2);
}

void ZTSTD_IO::RethrowCaught(const char* szFunction, int nTemplate, const wchar_t* szwName1, const wchar_t* szwName2,
                             const char* szFile, int nLine, int nSecondLevel) {
    ZTERR::Error* pError = ZTERR_ConvertCaughtException(szFile, nLine);
    ZTERR_TraceCaughtError(5, pError, L"ZTSTD", szFile, nLine, szFunction);
    if (nSecondLevel != 0)
        ZTERR_TraceCaughtError(nSecondLevel, pError, L"ZTSTD", szFile, nLine, szFunction);
    // The names must be attached before the error is raised again, as control does not come back
    // here afterwards.
    if (nTemplate != 0)
        ZTSTD_SetIoErrorLocalization(pError, nTemplate, szwName1, szwName2);
    ZTERR_RethrowError(pError);
    throw;
}
