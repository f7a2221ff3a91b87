#include "std/par/ztparamsimpl.h"

#include <utility>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/par/ztparclaim.h"

namespace ZTPAR {

namespace {

using ZTPAR_STRPOOL::PooledString;

void CheckName(const wchar_t* szwName, int nLine) {
    if (!szwName || !*szwName)
        ZTSTD_THROW_BAD_PARAM_AT(__FILE__, nLine, "name");
}

void CheckObject(const void* p, const char* szName, int nLine) {
    if (!p)
        ZTSTD_THROW_BAD_PARAM_AT(__FILE__, nLine, szName);
}

[[noreturn]] void ThrowAbsent(const wchar_t* szwName, int nLine) {
    ZTERR_THROW_AT(__FILE__, nLine, L"ZTPAR", ZTPAR_ERR::DoesNotExist, nullptr, szwName);
}

}  // namespace

bool CParamsImpl::QueryInterface(const char* szInterface, void** ppObject) {
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, static_cast<EnumValues*>(this),
                                      {{"ZTPAR::EnumValues", static_cast<EnumValues*>(this)},
                                       {"ZTPAR::Params", static_cast<Params*>(this)}});
}

void CParamsImpl::CheckWritable() const {
    if (m_bReadOnly)
        ZTSTD_FatalStop();
}

template <class N>
void CParamsImpl::StoreNoClaim(N&& name, Value* pValue) {
    pValue->AddRef();
    ZTSTD::CPointer<Value> pHeld(pValue);
    auto it = m_map.lower_bound(name);
    if (it != m_map.end() && !m_map.key_comp()(name, it->first))
        it->second = std::move(pHeld);
    else
        m_map.emplace_hint(it, std::forward<N>(name), std::move(pHeld));
}

template void CParamsImpl::StoreNoClaim(const PooledString& name, Value* pValue);
template void CParamsImpl::StoreNoClaim(PooledString&& name, Value* pValue);

void CParamsImpl::AddValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    PooledString name = PooledString::Make(szwName);
    auto it = m_map.lower_bound(name);
    if (it != m_map.end() && !m_map.key_comp()(name, it->first))
        ZTERR_THROW(L"ZTPAR", ZTPAR_ERR::AlreadyExists, nullptr, szwName);
    pValue->AddRef();
    ZTSTD::CPointer<Value> pHeld(pValue);
    // The operation's own pool reference becomes the stored key's.
    m_map.emplace_hint(it, std::move(name), std::move(pHeld));
}

void CParamsImpl::ReplaceValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    StoreNoClaim(PooledString::Make(szwName), pValue);
}

bool CParamsImpl::DeleteValue(const wchar_t* szwName, bool bFailIfAbsent) {
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    const PooledString name = PooledString::Make(szwName);
    auto it = m_map.find(name);
    if (it == m_map.end()) {
        if (bFailIfAbsent)
            ThrowAbsent(szwName, __LINE__);
        return false;
    }
    m_map.erase(it);
    return true;
}

void CParamsImpl::SetValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    const PooledString name = PooledString::Make(szwName);
    auto it = m_map.find(name);
    if (it == m_map.end())
        ThrowAbsent(szwName, __LINE__);
    pValue->AddRef();
    it->second.Attach(pValue);
}

void CParamsImpl::GetValue(const wchar_t* szwName, Value** ppValue) {
    if (!GetValueNoThrow(szwName, ppValue))
        ThrowAbsent(szwName, __LINE__);
}

bool CParamsImpl::GetValueNoThrow(const wchar_t* szwName, Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    auto it = m_map.find(PooledString::Borrow(szwName));
    if (it == m_map.end())
        return false;
    it->second.CopyTo(ppValue);
    return true;
}

void CParamsImpl::GetNames(ZTSTD::HeapStringArray& names) {
    ClaimScope claim(*this, ClaimScope::Reader);
    ZTSTD_AllocHeapStringArray(static_cast<int>(m_map.size()), names);
    try {
        int i = 0;
        for (const auto& entry : m_map)
            names.m_pwstr[i++] = ZTSTD_AllocHeapString(entry.first.GetText());
    } catch (...) {
        ZTSTD_FreeHeapStringArray(names);
        throw;
    }
}

void CParamsImpl::Clear() {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    m_map.clear();
}

bool CParamsImpl::DoesExist(const wchar_t* szwName) {
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    return m_map.find(PooledString::Borrow(szwName)) != m_map.end();
}

uint32_t CParamsImpl::GetSize() {
    ClaimScope claim(*this, ClaimScope::Reader);
    return static_cast<uint32_t>(m_map.size());
}

void CParamsImpl::Enumerate(EnumValuesCallback* pCallback) {
    CheckObject(pCallback, "pCallback", __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    for (const auto& entry : m_map)
        pCallback->OnValue(entry.first.GetText(), entry.second);
}

}  // namespace ZTPAR
