/*
 * Implements the string value on top of the string pool: setting a text swaps the pool handle, and
 * cloning shares it.
 */
#include "std/err/errapi.h"
#include "std/par/ztparinternal.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

void CStringValue::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    ZTSTD::CPointer<CStringValue> pClone(NewPooledObject<CStringValue>());
    // Shares the pool entry: no text is copied.
    pClone->m_text.Assign(m_text);
    *ppValue = pClone.Detach();
}

int32_t CStringValue::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    // Only the sign of the name comparison is passed on, as -1, 0 or 1.
    const int n = CompareNames(GetValue(), static_cast<StringValue*>(pValue)->GetValue());
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

void CStringValue::SetValue(const wchar_t* szwValue) {
    // Null and "" both end as the reset handle, without asking the pool for an entry.
    if (!szwValue || !*szwValue) {
        m_text.Reset();
        return;
    }
    m_text = ZTPAR_STRPOOL::PooledString::Make(szwValue);
}

}  // namespace ZTPAR
