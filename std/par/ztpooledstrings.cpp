/*
 * Looks a text up in the table and makes a string value only on the first miss; the caller gets
 * its own reference.
 */
#include "std/par/ztpooledstrings.h"

#include "std/err/errapi.h"

namespace ZTPAR {

void PooledStringsImpl::GetStringValue(const wchar_t* szwText, Value** ppVal) {
    ZTSTD_CHECK_OUT_PARAM(ppVal);
    const std::wstring_view text(szwText ? szwText : L"");
    auto it = m_map.find(text);
    if (it == m_map.end()) {
        ZTSTD::CPointer<StringValue> pString;
        m_pFactory->CreateStringValue(&pString);
        pString->SetValue(szwText);
        // Must not view szwText: the entry outlives the caller's buffer.
        const std::wstring_view key(pString->GetValue());
        it = m_map.emplace(key, std::move(pString)).first;
    }
    it->second->AddRef();
    *ppVal = it->second;
}

}  // namespace ZTPAR
