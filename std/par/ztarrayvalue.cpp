/*
 * Holds an array of reference-counted values in which a slot may be null, meaning no value. The
 * setter and both getters go through one bounds check, which reports the caller's line. Cloning
 * and comparing walk the slots and hand each held value to its own Clone or Compare, so nested
 * arrays are handled by recursion.
 */
#include <exception>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

void CArrayValue::CheckIndex(size_t nIndex, int nLine) const {
    if (nIndex >= m_vecValues.size())
        ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfRange, nullptr);
}

void CArrayValue::SetSize(size_t nSize) {
    if (nSize >= 0x7FFFFFFF)
        ZTSTD_THROW_BAD_PARAM("size");
    try {
        m_vecValues.resize(nSize);
    } catch (const std::exception&) {
        // bad_alloc or length_error: either way there is no room for the slots.
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    }
}

void CArrayValue::SetAt(size_t nIndex, Value* pValue) {
    CheckIndex(nIndex, __LINE__);
    // Attach takes over a reference without adding one, so the array's own is added first; the
    // caller keeps his.
    if (pValue)
        pValue->AddRef();
    m_vecValues[nIndex].Attach(pValue);
}

Value* CArrayValue::GetAt(size_t nIndex) {
    CheckIndex(nIndex, __LINE__);
    // Returns the slot's pointer without adding a reference for the caller; null for an empty
    // slot.
    return m_vecValues[nIndex];
}

void CArrayValue::GetAt(size_t nIndex, Value** ppValue) {
    if (!ppValue || *ppValue)
        ZTSTD_THROW_BAD_PARAM("value");
    CheckIndex(nIndex, __LINE__);
    m_vecValues[nIndex].CopyTo(ppValue);
}

void CArrayValue::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    // The smart pointer owns the half-made copy, so an element that throws leaves the output
    // untouched.
    ZTSTD::CPointer<CArrayValue> pClone(NewPooledObject<CArrayValue>());
    pClone->m_vecValues.resize(m_vecValues.size());
    for (size_t i = 0; i < m_vecValues.size(); ++i) {
        if (m_vecValues[i])
            m_vecValues[i]->Clone(&pClone->m_vecValues[i]);
    }
    *ppValue = pClone.Detach();
}

int32_t CArrayValue::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    auto* pOther = static_cast<ArrayValue*>(pValue);
    const size_t nSize = m_vecValues.size();
    const size_t nOtherSize = pOther->GetSize();
    // Size decides before content: {9} sorts before {1, 2}.
    if (nSize != nOtherSize)
        return nSize < nOtherSize ? -1 : 1;
    for (size_t i = 0; i < nSize; ++i) {
        Value* pMine = m_vecValues[i];
        Value* pTheirs = pOther->GetAt(i);
        if (!pMine || !pTheirs) {
            // Two empty slots are equal; an empty one sorts before a held value.
            if (pMine != pTheirs)
                return pMine ? 1 : -1;
            continue;
        }
        if (const int32_t n = pMine->Compare(pTheirs))
            return n;
    }
    return 0;
}

}  // namespace ZTPAR
