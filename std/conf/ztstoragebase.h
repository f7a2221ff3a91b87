// What the two flag storages share above ConfigFlagsBase: the integer, text
// and binary forms trace alike in both, a load its result after the read, a
// save its argument before the write. The storage T does the reading and
// writing, none of which raises:
//   TInt LoadInteger(szwName, TInt nDefault), for __int64 and long;
//   void SaveInteger(szwName, TInt nValue), for __int64 and long;
//   void SaveBytes(szwName, const void* pData, size_t nSize), null for none;
//   void SaveText(szwName, const wchar_t* szwValue), null for none.
#pragma once

#include <cstddef>

#include "std/conf/ztconfigflagsbase.h"
#include "std/conf/ztflagstorages.h"
#include "std/trc/trace.h"

namespace ZTSTD::ConfFlags {

template <class T>
class StorageBase : public ConfigFlagsBase<T> {
public:
    using ConfigFlagsBase<T>::LoadFlag;
    using ConfigFlagsBase<T>::SaveFlag;

    __int64 LoadFlag(const wchar_t* szwName, __int64 nDefault) override {
        return TraceInteger(L"LoadFlag", szwName, Self().LoadInteger(szwName, nDefault));
    }

    long LoadFlag(const wchar_t* szwName, long nDefault) override {
        return TraceInteger(L"LoadFlag", szwName, Self().LoadInteger(szwName, nDefault));
    }

    void SaveFlag(const wchar_t* szwName, MemoryChunk* pChunk) override {
        TraceText(L"SaveFlag", szwName, HexText(pChunk).c_str());
        Self().SaveBytes(szwName, pChunk ? pChunk->GetDataPtr() : nullptr, pChunk ? pChunk->GetDataSize() : 0);
    }

    void SaveFlag(const wchar_t* szwName, const wchar_t* szwValue) override {
        TraceText(L"SaveFlag", szwName, szwValue);
        Self().SaveText(szwName, szwValue);
    }

    void SaveFlag(const wchar_t* szwName, __int64 nValue) override {
        TraceInteger(L"SaveFlag", szwName, nValue);
        Self().SaveInteger(szwName, nValue);
    }

    void SaveFlag(const wchar_t* szwName, long nValue) override {
        TraceInteger(L"SaveFlag", szwName, nValue);
        Self().SaveInteger(szwName, nValue);
    }

protected:
    // The level-4 line of a text or binary load or save.
    static void TraceText(const wchar_t* szwOperation, const wchar_t* szwName, const wchar_t* szwText) {
        ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%ls(%ls) -- '%ls'", szwOperation, szwName, szwText);
    }

private:
    T& Self() { return static_cast<T&>(*this); }

    // The level-4 line of an integer load or save, in the flag's width.
    static __int64 TraceInteger(const wchar_t* szwOperation, const wchar_t* szwName, __int64 nValue) {
        ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%ls(%ls) -- 0x%llX", szwOperation, szwName,
                        static_cast<unsigned long long>(nValue));
        return nValue;
    }
    static long TraceInteger(const wchar_t* szwOperation, const wchar_t* szwName, long nValue) {
        ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%ls(%ls) -- 0x%X", szwOperation, szwName, static_cast<unsigned>(nValue));
        return nValue;
    }
};

}  // namespace ZTSTD::ConfFlags
