// Typed values of the parameter container: one counted object per datum.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/base/ztbase.h"

namespace ZTPAR {

class Params;

// What GetType returns and what the stored forms write.
enum ValueType : int32_t {
    EMPTY_T = 0,
    STRING_T = 1,
    BOOL_T = 2,
    INT_T = 3,
    LONG_T = 4,
    DATE_TIME_T = 5,
    DATE_T = 6,
    BINARY_T = 7,
    FLOAT_T = 8,
    DOUBLE_T = 9,
    PARAMS_T = 10,
    ARRAY_T = 11,
};

class Value : public ZTSTD::ZTBase {
public:
    virtual int32_t GetType() = 0;
    // ppValue must be non-null and empty ("ZTSTD" 1187 "ppValue").
    virtual void Clone(Value** ppValue) = 0;
    // Different kinds give the difference of their type codes; otherwise -1,
    // 0 or 1, or a nested result passed on unchanged: only the sign counts.
    virtual int32_t Compare(Value* pValue) = 0;
};

// The shape of every kind that holds one plain datum.
template <class T>
class TypedValue : public Value {
public:
    virtual void SetValue(T value) = 0;
    virtual T GetValue() = 0;
};

class StringValue : public Value {
public:
    // Null or "" leaves no text; GetValue then gives "" (never null).
    virtual void SetValue(const wchar_t* szwValue) = 0;
    virtual void AssignValue(const wchar_t* szwValue) = 0;
    virtual const wchar_t* GetValue() = 0;
};

class BoolValue : public TypedValue<bool> {};

class IntValue : public TypedValue<int32_t> {};

class LongValue : public TypedValue<int64_t> {};

// Seconds since 1970-01-01 00:00 UTC; a negative time is stored as -1 (none).
class DateTimeValue : public TypedValue<int32_t> {};

// Narrow text, stored unchecked; GetValue never gives null.
class DateValue : public TypedValue<const char*> {};

typedef void (*FreeBufferCallback)(void* pData, void* pContext);

class BinaryValue : public Value {
public:
    // Adopts the caller's buffer; the callback runs once, when the last clone
    // sharing it lets go.
    virtual void SetValue(void* pData, size_t nSize, FreeBufferCallback pCallback, void* pContext) = 0;
    // Copies the bytes; a size of 0 leaves the value empty.
    virtual void SetValue(const void* pData, size_t nSize) = 0;
    virtual const void* GetValue() = 0;
    virtual size_t GetSize() = 0;
};

class FloatValue : public TypedValue<float> {};

class DoubleValue : public TypedValue<double> {};

// SetValue takes a reference on the container (null allowed) and releases the
// old one; GetValue adds no reference and gives null when none is held.
class ParamsValue : public TypedValue<Params*> {};

class ArrayValue : public Value {
public:
    // A size of 0x7FFFFFFF or more raises "ZTSTD" 1187 "size".
    virtual void SetSize(size_t nSize) = 0;
    virtual size_t GetSize() = 0;
    // An index not below the size raises "ZTSTD" 1188; null empties the slot.
    virtual void SetAt(size_t nIndex, Value* pValue) = 0;
    // Borrowed (no reference); null for an empty slot.
    virtual Value* GetAt(size_t nIndex) = 0;
    // With a reference; *ppValue stays empty for an empty slot.
    virtual void GetAt(size_t nIndex, Value** ppValue) = 0;
};

}  // namespace ZTPAR
