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

// The clone's one reference passes to its holder.
ZTSTD::CPointer<Value> ClonedValue(Value* pValue) {
    ZTSTD::CPointer<Value> pClone;
    pValue->Clone(&pClone);
    return pClone;
}

// The entries of the container that CopyFrom and MoveFrom take from.
const ParamsMap& SourceMap(Params* pSrc) {
    if (!pSrc)
        ZTSTD_THROW_BAD_PARAM("pSrc");
    return CParamsImpl::From(pSrc)->GetInternalData();
}

// Clone and Duplicate: a new container with the source's names in order and
// a value made from each of the source's.
template <class MakeValue>
void CopyInOrder(const ParamsMap& source, Params** ppParams, MakeValue makeValue) {
    ZTSTD::CPointer<Params> pCopy;
    ParamsMap& copy = NewFilledInOrder(pCopy, source.size());
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : source)
        Append(copy, entry, makeValue(entry.pValue), pPool);
    *ppParams = pCopy.Detach();
}

}  // namespace

void CParamsImpl::Clone(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    CopyInOrder(m_map, ppParams, ClonedValue);
}

void CParamsImpl::Duplicate(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    CopyInOrder(m_map, ppParams, [](Value* pValue) {
        if (pValue->GetType() != PARAMS_T)
            return HeldValue(pValue);
        ZTSTD::CPointer<Params> pInnerCopy;
        if (Params* pInner = static_cast<ParamsValue*>(pValue)->GetValue())
            pInner->Duplicate(&pInnerCopy);
        ZTSTD::CPointer<ParamsValue> pNewValue;
        CreateValue(pInnerCopy.Get(), &pNewValue);
        return ZTSTD::CPointer<Value>(pNewValue.Detach());
    });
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

void CParamsImpl::StoreEachNoClaim(Params* pSrc, bool bClones) {
    CheckWritable();
    const ParamsMap& source = SourceMap(pSrc);
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const auto& entry : source)
        StoreSharedNoClaim(entry, bClones ? ClonedValue(entry.pValue) : HeldValue(entry.pValue), pPool);
}

void CParamsImpl::CopyFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    StoreEachNoClaim(pSrc, true);
}

void CParamsImpl::MoveFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    StoreEachNoClaim(pSrc, false);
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
