#include <cstdlib>
#include <cstring>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

namespace {

char* CopyText(const char* szText, int nLine) {
    const size_t nBytes = std::strlen(szText) + 1;
    auto* szCopy = static_cast<char*>(std::malloc(nBytes));
    if (!szCopy)
        ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    std::memcpy(szCopy, szText, nBytes);
    return szCopy;
}

}  // namespace

// Never freed: the text of every value that owns none.
const char CDateValue::kEmpty[] = "";

CDateValue::~CDateValue() {
    if (m_bOwned)
        std::free(const_cast<char*>(m_szText));
}

void CDateValue::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    CDateValue* pClone = NewPooledObject<CDateValue>();
    if (m_bOwned) {
        try {
            pClone->m_szText = CopyText(m_szText, __LINE__);
        } catch (...) {
            pClone->Release();
            throw;
        }
        pClone->m_bOwned = true;
    }
    *ppValue = pClone;
}

int32_t CDateValue::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    // strcmp compares the bytes as unsigned char.
    const int n = std::strcmp(m_szText, static_cast<DateValue*>(pValue)->GetValue());
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

void CDateValue::SetValue(const char* szValue) {
    // The copy is made before the old text goes, so a value can be set from
    // its own text.
    const char* szNew = szValue ? CopyText(szValue, __LINE__) : kEmpty;
    if (m_bOwned)
        std::free(const_cast<char*>(m_szText));
    m_szText = szNew;
    m_bOwned = szValue != nullptr;
}

}  // namespace ZTPAR
