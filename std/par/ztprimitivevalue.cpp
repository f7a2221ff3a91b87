/*
 * Copies and orders the number-like values. Compare settles differing kinds by type code and looks
 * at the numbers only when the kinds match.
 */
#include "std/err/errapi.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

template <class D, class I, int32_t nCode>
void CPrimitiveValue<D, I, nCode>::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    auto* pClone = NewPooledObject<CPrimitiveValue>();
    pClone->m_value = m_value;
    *ppValue = pClone;
}

template <class D, class I, int32_t nCode>
int32_t CPrimitiveValue<D, I, nCode>::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    // The equal type codes checked above are what make this downcast valid.
    const D other = static_cast<I*>(pValue)->GetValue();
    // Floating kinds: a NaN on either side is neither equal nor greater.
    if (m_value == other)
        return 0;
    // With a NaN both tests fail, so the result is -1 whichever side holds it.
    return m_value > other ? 1 : -1;
}

// The template bodies are visible only here, so a new kind needs its line in this list.
template class CPrimitiveValue<bool, BoolValue, BOOL_T>;
template class CPrimitiveValue<int32_t, IntValue, INT_T>;
template class CPrimitiveValue<int64_t, LongValue, LONG_T>;
template class CPrimitiveValue<int32_t, DateTimeValue, DATE_TIME_T>;
template class CPrimitiveValue<float, FloatValue, FLOAT_T>;
template class CPrimitiveValue<double, DoubleValue, DOUBLE_T>;

}  // namespace ZTPAR
