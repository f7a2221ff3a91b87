// Whole-container operations: copies, merges, comparison and freezing.
#include <utility>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/par/ztparclaim.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparamsimpl.h"

namespace ZTPAR {

namespace {

using ZTPAR_STRPOOL::StringsPool;

// A new container that no one else sees yet, with room for its entries;
// filled in map order, each entry goes to the end.
ParamsMap& NewFilledInOrder(ZTSTD::CPointer<Params>& pNew, size_t nCount) {
    ZTPAR_CreateParams(&pNew);
    ParamsMap& map = CParamsImpl::From(pNew)->GetInternalData();
    map.Reserve(nCount);
    return map;
}

// The new key shares the source's pool entry.
void Append(ParamsMap& map, const ParamsMap::Entry& source, ZTSTD::CPointer<Value>&& value, StringsPool* pPool) {
    map.Append(ShareName(pPool, source.pName), std::move(value));
}

}  // namespace

void CParamsImpl::Clone(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    ZTSTD::CPointer<Params> pCopy;
    ParamsMap& copy = NewFilledInOrder(pCopy, m_map.size());
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : m_map) {
        // The clone's one reference passes to the copy.
        ZTSTD::CPointer<Value> pClone;
        entry.pValue->Clone(&pClone);
        Append(copy, entry, std::move(pClone), pPool);
    }
    *ppParams = pCopy.Detach();
}

void CParamsImpl::Duplicate(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    ZTSTD::CPointer<Params> pCopy;
    ParamsMap& copy = NewFilledInOrder(pCopy, m_map.size());
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : m_map) {
        Value* pValue = entry.pValue;
        if (pValue->GetType() != PARAMS_T) {
            Append(copy, entry, HeldValue(pValue), pPool);
            continue;
        }
        ZTSTD::CPointer<Params> pInnerCopy;
        if (Params* pInner = static_cast<ParamsValue*>(pValue)->GetValue())
            pInner->Duplicate(&pInnerCopy);
        ZTSTD::CPointer<ParamsValue> pNewValue;
        CreateValue(pInnerCopy.Get(), &pNewValue);
        Append(copy, entry, ZTSTD::CPointer<Value>(pNewValue.Detach()), pPool);
    }
    *ppParams = pCopy.Detach();
}

int32_t CParamsImpl::Compare(Params* pParams) {
    if (!pParams)
        ZTSTD_THROW_BAD_PARAM("pParams");
    ClaimScope claim(*this, ClaimScope::Reader);
    // The other container is read without its claim: its owner keeps
    // writers off it meanwhile.
    const ParamsMap& other = From(pParams)->m_map;
    if (m_map.size() != other.size())
        return m_map.size() < other.size() ? -1 : 1;
    auto itOther = other.begin();
    for (const auto& entry : m_map) {
        if (const int n = CompareStoredName(entry.Name(), entry.NameLength(), itOther->Name()))
            return n;
        if (const int32_t n = entry.pValue->Compare(itOther->pValue))
            return n;
        ++itOther;
    }
    return 0;
}

void CParamsImpl::CopyFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    if (!pSrc)
        ZTSTD_THROW_BAD_PARAM("pSrc");
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : From(pSrc)->m_map) {
        ZTSTD::CPointer<Value> pClone;
        entry.pValue->Clone(&pClone);
        StoreSharedNoClaim(entry, std::move(pClone), pPool);
    }
}

void CParamsImpl::MoveFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    if (!pSrc)
        ZTSTD_THROW_BAD_PARAM("pSrc");
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : From(pSrc)->m_map)
        StoreSharedNoClaim(entry, HeldValue(entry.pValue), pPool);
    // Still under this container's writer claim: a move from itself meets it
    // in the source's Clear and ends the process.
    pSrc->Clear();
}

void CParamsImpl::MakeReadOnly() {
    ClaimScope claim(*this, ClaimScope::Reader);
    m_bReadOnly = 1;
    for (const auto& entry : m_map) {
        Value* pValue = entry.pValue;
        if (pValue->GetType() != PARAMS_T)
            continue;
        if (Params* pInner = static_cast<ParamsValue*>(pValue)->GetValue())
            pInner->MakeReadOnly();
    }
}

}  // namespace ZTPAR
