#include <cwchar>
#include <string>

#include "std/err/errapi.h"
#include "std/io/ztioretry.h"

void ZTSTD_SetIoErrorLocalization(ZTERR::Error* pError, int nId, const wchar_t* szwName1, const wchar_t* szwName2) {
    if (!pError)
        return;
    const wchar_t* szwModule = pError->GetModule() ? pError->GetModule() : L"";
    wchar_t szwCode[16] = {};
    std::swprintf(szwCode, 16, L"%x", static_cast<unsigned>(pError->GetId()));
    const std::wstring wstrCode = std::wstring(szwModule) + L"/0x" + szwCode;
    const wchar_t* szwMessage = pError->GetMsg() ? pError->GetMsg() : L"";
    ZTERR_SetErrorLoc(pError, nId, szwModule, wstrCode.c_str(), szwMessage, szwName1 ? szwName1 : L"", szwName2);
}
