/*
 * Implements the container's single-entry operations, its lookups and its enumeration over one map
 * kept in name order. Map operations check their arguments first and then take a claim, Reader to
 * look and Writer to change, which lasts until the method returns or throws. Writers also check
 * the read-only flag under their claim. The NoClaim helpers and WriterPlace take no claim
 * themselves, so their callers must already hold the writer's.
 */
#include "std/par/ztparamsimpl.h"

#include <utility>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/par/ztparclaim.h"

namespace ZTPAR {

namespace {

// The caller passes its own line, so the error points at the method that was given the bad name.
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

// Each interface is a separate base, so each name must yield the pointer of its own base; a plain
// this could address the wrong one.
bool CParamsImpl::QueryInterface(const char* szInterface, void** ppObject) {
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, static_cast<EnumValues*>(this),
                                      {{"ZTPAR::EnumValues", static_cast<EnumValues*>(this)},
                                       {"ZTPAR::Params", static_cast<Params*>(this)}});
}

// MakeReadOnly sets the flag under a reader claim, which a writer claim excludes, so the flag
// cannot change between this check and the write that follows.
void CParamsImpl::CheckWritable() const {
    if (m_bReadOnly)
        ZTSTD_FatalStop();
}

ParamsMap::Place CParamsImpl::WriterPlace(const wchar_t* szwName, bool& bFound) {
    CheckWritable();
    const NameRef name = InternName(szwName);
    return m_map.LowerBound(szwName, bFound);
}

void CParamsImpl::StoreNoClaim(NameRef&& name, ZTSTD::CPointer<Value>&& value) {
    // This text belongs to the reference in name, so name may be moved away only after the search
    // is done.
    const wchar_t* szwName = ZTPAR_STRPOOL::TextOf(name.get());
    bool bFound = false;
    const ParamsMap::Place place = m_map.LowerBound(szwName, bFound);
    if (bFound)
        m_map.ReplaceAt(place, std::move(value));  // the operation's name reference goes with its holder
    else
        m_map.InsertAt(place, std::move(name), std::move(value));
}

void CParamsImpl::StoreSharedNoClaim(const ParamsMap::Entry& source, ZTSTD::CPointer<Value>&& value,
                                     ZTPAR_STRPOOL::StringsPool* pPool) {
    bool bFound = false;
    const ParamsMap::Place place = m_map.LowerBound(source.Name(), bFound);
    if (bFound)
        m_map.ReplaceAt(place, std::move(value));
    else
        m_map.InsertAt(place, ShareName(pPool, source.pName), std::move(value));
}

void CParamsImpl::AddValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    // The search comes before the interning, so a duplicate is refused without touching the pool.
    // The place stays good because the map is not changed in between.
    bool bFound = false;
    const ParamsMap::Place place = m_map.LowerBound(szwName, bFound);
    if (bFound)
        ZTERR_THROW(L"ZTPAR", ZTPAR_ERR::AlreadyExists, nullptr, szwName);
    // The operation's own pool reference becomes the stored key's.
    NameRef name = InternName(szwName);
    m_map.InsertAt(place, std::move(name), HeldValue(pValue));
}

// Stores whether or not the name is present, while AddValue demands that it is absent and SetValue
// that it is present.
void CParamsImpl::ReplaceValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    NameRef name = InternName(szwName);
    StoreNoClaim(std::move(name), HeldValue(pValue));
}

bool CParamsImpl::DeleteValue(const wchar_t* szwName, bool bFailIfAbsent) {
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    bool bFound = false;
    const ParamsMap::Place place = WriterPlace(szwName, bFound);
    if (!bFound) {
        if (bFailIfAbsent)
            ThrowAbsent(szwName, __LINE__);
        return false;
    }
    m_map.EraseAt(place);
    return true;
}

void CParamsImpl::SetValue(const wchar_t* szwName, Value* pValue) {
    CheckObject(pValue, "value", __LINE__);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Writer);
    bool bFound = false;
    const ParamsMap::Place place = WriterPlace(szwName, bFound);
    if (!bFound)
        ThrowAbsent(szwName, __LINE__);
    m_map.ReplaceAt(place, HeldValue(pValue));
}

void CParamsImpl::GetValue(const wchar_t* szwName, Value** ppValue) {
    if (!GetValueNoThrow(szwName, ppValue))
        ThrowAbsent(szwName, __LINE__);
}

bool CParamsImpl::GetValueNoThrow(const wchar_t* szwName, Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    const ParamsMap::Entry* pEntry = m_map.Find(szwName);
    if (!pEntry)
        return false;
    // The reference is taken while the claim still keeps writers out; otherwise the entry could be
    // dropped before the caller owns its share.
    pEntry->pValue->AddRef();
    *ppValue = pEntry->pValue;
    return true;
}

void CParamsImpl::GetNames(ZTSTD::HeapStringArray& names) {
    ClaimScope claim(*this, ClaimScope::Reader);
    // One claim covers both the sizing and the filling, so the index cannot run past the array.
    ZTSTD_AllocHeapStringArray(static_cast<int>(m_map.size()), names);
    try {
        int i = 0;
        for (const auto& entry : m_map)
            names.m_pwstr[i++] = ZTSTD_AllocHeapString(entry.Name());
    } catch (...) {
        ZTSTD_FreeHeapStringArray(names);
        throw;
    }
}

void CParamsImpl::Clear() {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    m_map.Clear();
}

bool CParamsImpl::DoesExist(const wchar_t* szwName) {
    CheckName(szwName, __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    return m_map.Find(szwName) != nullptr;
}

uint32_t CParamsImpl::GetSize() {
    ClaimScope claim(*this, ClaimScope::Reader);
    return static_cast<uint32_t>(m_map.size());
}

// The callback's result is ignored, so returning false does not end the walk. It runs under the
// reader claim and must not write to this same container.
void CParamsImpl::Enumerate(EnumValuesCallback* pCallback) {
    CheckObject(pCallback, "pCallback", __LINE__);
    ClaimScope claim(*this, ClaimScope::Reader);
    for (const auto& entry : m_map)
        pCallback->OnValue(entry.Name(), entry.pValue);
}

}  // namespace ZTPAR
