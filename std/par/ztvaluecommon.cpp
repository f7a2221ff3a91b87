/*
 * Holds the start-up error and the type check that the value classes share, both reported at the
 * caller's position.
 */
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

void ThrowModuleNotStarted(const char* szFile, int nLine) {
    ZTERR_THROW_AT(szFile, nLine, L"ZTSTD", ZTSTD_ERR::NotInitialized, nullptr, L"ZTPAR");
}

int32_t CompareTypes(Value* pThis, Value* pOther, const char* szFile, int nLine) {
    if (!pOther)
        ZTSTD_THROW_BAD_PARAM_AT(szFile, nLine, "pValue");
    // For example, a string (1) against an int (3) gives -2.
    return pThis->GetType() - pOther->GetType();
}

}  // namespace ZTPAR
