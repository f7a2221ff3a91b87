// The one implementation of the parameter container.
#pragma once

#include <windows.h>

#include <cstdint>

#include "std/par/ztparams.h"
#include "std/par/ztparinternal.h"

namespace ZTPAR {

class ParamsImplBase : public Params, public EnumValues, public ParamsInternal {};

class CParamsImpl : public ParamsImplBase {
public:
    CParamsImpl() = default;
    CParamsImpl(const CParamsImpl&) = delete;
    CParamsImpl& operator=(const CParamsImpl&) = delete;

    bool QueryInterface(const char* szInterface, void** ppObject) override;

    void Clone(Params** ppParams) override;
    void Duplicate(Params** ppParams) override;
    int32_t Compare(Params* pParams) override;
    void AddValue(const wchar_t* szwName, Value* pValue) override;
    void ReplaceValue(const wchar_t* szwName, Value* pValue) override;
    bool DeleteValue(const wchar_t* szwName, bool bFailIfAbsent) override;
    void SetValue(const wchar_t* szwName, Value* pValue) override;
    void GetValue(const wchar_t* szwName, Value** ppValue) override;
    bool GetValueNoThrow(const wchar_t* szwName, Value** ppValue) override;
    void GetNames(ZTSTD::HeapStringArray& names) override;
    void Clear() override;
    bool DoesExist(const wchar_t* szwName) override;
    void CopyFrom(Params* pSrc) override;
    void MoveFrom(Params* pSrc) override;
    uint32_t GetSize() override;
    void MakeReadOnly() override;

    void Enumerate(EnumValuesCallback* pCallback) override;

    ParamsMap& GetInternalData() override { return m_map; }

    // Every container is of this class: the factory makes them all.
    static CParamsImpl* From(Params* pParams) { return static_cast<CParamsImpl*>(pParams); }

private:
    friend class ClaimScope;

    // A writer's store of one entry: a present entry takes the value (and
    // keeps its own name), else a new entry takes the name and the value.
    void StoreNoClaim(NameRef&& name, ZTSTD::CPointer<Value>&& value);
    // The same with another container's stored name, shared only when a new
    // entry needs it.
    void StoreSharedNoClaim(const ParamsMap::Entry& source, ZTSTD::CPointer<Value>&& value,
                            ZTPAR_STRPOOL::StringsPool* pPool);
    // CopyFrom's and MoveFrom's store of every entry of pSrc: clones of its
    // values or the values themselves.
    void StoreEachNoClaim(Params* pSrc, bool bClones);
    void CheckWritable() const;
    // For a writer holding the claim: stops on a frozen container, takes the
    // name through the pool as every write does, and finds the entry's place.
    ParamsMap::Place WriterPlace(const wchar_t* szwName, bool& bFound);

    // 0 free, n > 0 readers, -1 one writer; changed only by interlocked calls.
    volatile LONG m_nClaim = 0;
    ParamsMap m_map;
    uint8_t m_bReadOnly = 0;
};

}  // namespace ZTPAR
