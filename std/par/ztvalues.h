// The value classes made by the values factory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "std/base/cpointer.h"
#include "std/memory/ztmemchunk.h"
#include "std/par/ztparams.h"
#include "std/par/ztparvalue.h"
#include "std/strpool/ztstrpool.h"

namespace ZTPAR {

// The difference of the type codes, or 0 when both are of one kind.
int32_t CompareTypes(Value* pThis, Value* pOther, const char* szFile, int nLine);
// A macro, so that a null pValue is reported at the line of the Compare that was called.
#define ZTPAR_COMPARE_TYPES(pThis, pOther) ZTPAR::CompareTypes((pThis), (pOther), __FILE__, __LINE__)

// Holds a handle to a pooled text, not characters of its own. SetValue replaces the handle, so
// clones that shared the old entry keep their text.
class CStringValue : public StringValue {
public:
    int32_t GetType() override { return STRING_T; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetValue(const wchar_t* szwValue) override;
    void AssignValue(const wchar_t* szwValue) override { SetValue(szwValue); }
    // The pointer leads into the pooled text: do not keep it beyond the next SetValue or the life
    // of this value.
    const wchar_t* GetValue() override { return m_text.GetText(); }

private:
    ZTPAR_STRPOOL::PooledString m_text;
};

// One class for the six number-like kinds.
template <class D, class I, int32_t nCode>
class CPrimitiveValue : public I {
public:
    // The code comes from the template argument because D alone does not tell the kind: int and
    // date-time values both store an int32_t.
    int32_t GetType() override { return nCode; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetValue(D value) override {
        // Date-times fold every negative input into -1, so -5 is stored as -1 while 0 stays 0. Two
        // different negative inputs therefore compare as equal. The other kinds store the input
        // unchanged.
        if constexpr (nCode == DATE_TIME_T)
            m_value = value < 0 ? -1 : value;
        else
            m_value = value;
    }
    D GetValue() override { return m_value; }

private:
    // Value-initialized: a new object reads as false or 0 before the first SetValue.
    D m_value{};
};

using CBoolValue = CPrimitiveValue<bool, BoolValue, BOOL_T>;
using CIntValue = CPrimitiveValue<int32_t, IntValue, INT_T>;
using CLongValue = CPrimitiveValue<int64_t, LongValue, LONG_T>;
using CDateTimeValue = CPrimitiveValue<int32_t, DateTimeValue, DATE_TIME_T>;
using CFloatValue = CPrimitiveValue<float, FloatValue, FLOAT_T>;
using CDoubleValue = CPrimitiveValue<double, DoubleValue, DOUBLE_T>;

// Stops other units from instantiating these classes themselves. Clone and Compare have no body in
// this header, so each line needs its matching definition in ztprimitivevalue.cpp.
extern template class CPrimitiveValue<bool, BoolValue, BOOL_T>;
extern template class CPrimitiveValue<int32_t, IntValue, INT_T>;
extern template class CPrimitiveValue<int64_t, LongValue, LONG_T>;
extern template class CPrimitiveValue<int32_t, DateTimeValue, DATE_TIME_T>;
extern template class CPrimitiveValue<float, FloatValue, FLOAT_T>;
extern template class CPrimitiveValue<double, DoubleValue, DOUBLE_T>;

class CDateValue : public DateValue {
public:
    CDateValue() = default;
    // A memberwise copy would duplicate the raw text pointer along with its ownership flag; copies
    // go through Clone.
    CDateValue(const CDateValue&) = delete;
    CDateValue& operator=(const CDateValue&) = delete;
    ~CDateValue() override;

    int32_t GetType() override { return DATE_T; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetValue(const char* szValue) override;
    const char* GetValue() override { return m_szText; }

private:
    static const char kEmpty[];
    const char* m_szText = kEmpty;
    // Starts false because m_szText then points at the static kEmpty, which must not be freed.
    bool m_bOwned = false;
};

// Has two kinds of storage, a memory chunk or a buffer adopted from the caller together with its
// free callback. Copying is deleted because it would duplicate the raw buffer pointer without
// counting another holder.
class CBinaryValue : public BinaryValue {
public:
    CBinaryValue() = default;
    CBinaryValue(const CBinaryValue&) = delete;
    CBinaryValue& operator=(const CBinaryValue&) = delete;
    ~CBinaryValue() override { Drop(); }

    int32_t GetType() override { return BINARY_T; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetValue(void* pData, size_t nSize, FreeBufferCallback pCallback, void* pContext) override;
    void SetValue(const void* pData, size_t nSize) override;
    const void* GetValue() override;
    size_t GetSize() override;

private:
    // Lets go of the block or of this holder's share of the adopted buffer.
    void Drop() noexcept;

    ZTSTD::CPointer<ZTSTD::MemoryChunk> m_pChunk;
    void* m_pData = nullptr;
    uint32_t m_nSize = 0;
    FreeBufferCallback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    // The counter lies outside the object, so that several holders of one adopted buffer can reach
    // the same count.
    volatile LONG* m_pShareCount = nullptr;
};

class CParamsValue : public ParamsValue {
public:
    int32_t GetType() override { return PARAMS_T; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetValue(Params* pValue) override;
    // Lends the container without adding a reference: a caller that keeps it longer than this
    // value does must call AddRef.
    Params* GetValue() override { return m_pParams; }

private:
    ZTSTD::CPointer<Params> m_pParams;
};

class CArrayValue : public ArrayValue {
public:
    int32_t GetType() override { return ARRAY_T; }
    void Clone(Value** ppValue) override;
    int32_t Compare(Value* pValue) override;
    void SetSize(size_t nSize) override;
    size_t GetSize() override { return m_vecValues.size(); }
    void SetAt(size_t nIndex, Value* pValue) override;
    Value* GetAt(size_t nIndex) override;
    void GetAt(size_t nIndex, Value** ppValue) override;

private:
    void CheckIndex(size_t nIndex, int nLine) const;

    // Each filled slot owns a reference, so an element lives at least as long as it stays in its
    // slot.
    std::vector<ZTSTD::CPointer<Value>> m_vecValues;
};

}  // namespace ZTPAR
