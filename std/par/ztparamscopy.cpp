// Whole-container operations: copies, merges, comparison and freezing.
#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/par/ztparclaim.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparamsimpl.h"

namespace ZTPAR {

namespace {

// Appends to a new container that no one else sees yet, in map order, so
// each entry goes to the end. The new key shares the source's pool entry.
void AppendToNew(Params* pNew, const ZTPAR_STRPOOL::PooledString& name, Value* pValue) {
    ParamsMap& map = CParamsImpl::From(pNew)->GetInternalData();
    pValue->AddRef();
    ZTSTD::CPointer<Value> pHeld(pValue);
    map.emplace_hint(map.end(), name, std::move(pHeld));
}

}  // namespace

void CParamsImpl::Clone(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    ZTSTD::CPointer<Params> pCopy;
    ZTPAR_CreateParams(&pCopy);
    for (const auto& entry : m_map) {
        ZTSTD::CPointer<Value> pClone;
        entry.second->Clone(&pClone);
        AppendToNew(pCopy, entry.first, pClone);
    }
    *ppParams = pCopy.Detach();
}

void CParamsImpl::Duplicate(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ClaimScope claim(*this, ClaimScope::Reader);
    ZTSTD::CPointer<Params> pCopy;
    ZTPAR_CreateParams(&pCopy);
    for (const auto& entry : m_map) {
        Value* pValue = entry.second;
        if (pValue->GetType() != PARAMS_T) {
            AppendToNew(pCopy, entry.first, pValue);
            continue;
        }
        ZTSTD::CPointer<Params> pInnerCopy;
        if (Params* pInner = static_cast<ParamsValue*>(pValue)->GetValue())
            pInner->Duplicate(&pInnerCopy);
        ZTSTD::CPointer<ParamsValue> pNewValue;
        CreateValue(pInnerCopy.Get(), &pNewValue);
        AppendToNew(pCopy, entry.first, pNewValue);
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
    for (auto it = m_map.begin(); it != m_map.end(); ++it, ++itOther) {
        if (const int n = CompareNames(it->first.GetText(), itOther->first.GetText()))
            return n < 0 ? -1 : 1;
        if (const int32_t n = it->second->Compare(itOther->second))
            return n;
    }
    return 0;
}

void CParamsImpl::CopyFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    if (!pSrc)
        ZTSTD_THROW_BAD_PARAM("pSrc");
    for (const auto& entry : From(pSrc)->m_map) {
        ZTSTD::CPointer<Value> pClone;
        entry.second->Clone(&pClone);
        StoreNoClaim(entry.first, pClone);
    }
}

void CParamsImpl::MoveFrom(Params* pSrc) {
    ClaimScope claim(*this, ClaimScope::Writer);
    CheckWritable();
    if (!pSrc)
        ZTSTD_THROW_BAD_PARAM("pSrc");
    for (const auto& entry : From(pSrc)->m_map)
        StoreNoClaim(entry.first, entry.second);
    // Still under this container's writer claim: a move from itself meets it
    // in the source's Clear and ends the process.
    pSrc->Clear();
}

void CParamsImpl::MakeReadOnly() {
    ClaimScope claim(*this, ClaimScope::Reader);
    m_bReadOnly = 1;
    for (const auto& entry : m_map) {
        Value* pValue = entry.second;
        if (pValue->GetType() != PARAMS_T)
            continue;
        if (Params* pInner = static_cast<ParamsValue*>(pValue)->GetValue())
            pInner->MakeReadOnly();
    }
}

}  // namespace ZTPAR
