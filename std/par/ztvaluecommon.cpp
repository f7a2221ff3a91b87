#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

void ThrowModuleNotStarted(const char* szFile, int nLine) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::NotInitialized, szFile, nLine, nullptr, L"ZTPAR");
}

int32_t CompareTypes(Value* pThis, Value* pOther, const char* szFile, int nLine) {
    if (!pOther)
        ZTSTD_ThrowBadParameter(szFile, nLine, "pValue");
    return pThis->GetType() - pOther->GetType();
}

}  // namespace ZTPAR
