/*
 * Carries an optional container as a value, where a missing container equals another missing one
 * and sorts before a present one.
 */
#include "std/err/errapi.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

void CParamsValue::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    ZTSTD::CPointer<CParamsValue> pClone(NewPooledObject<CParamsValue>());
    if (m_pParams)
        m_pParams->Clone(&pClone->m_pParams);
    *ppValue = pClone.Detach();
}

int32_t CParamsValue::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    Params* pOther = static_cast<ParamsValue*>(pValue)->GetValue();
    if (!m_pParams)
        return pOther ? -1 : 0;
    if (!pOther)
        return 1;
    return m_pParams->Compare(pOther);
}

void CParamsValue::SetValue(Params* pValue) {
    // Counted before Attach lets go of the old container, so setting the one already held cannot
    // destroy it.
    if (pValue)
        pValue->AddRef();
    m_pParams.Attach(pValue);
}

}  // namespace ZTPAR
