// The parameter container: an ordered set of named, counted typed values.
//
// Names are ordered by their UTF-16 code units as unsigned numbers (case
// counts, no locale; a prefix sorts first). Values are stored, not copied: one
// value object may sit in several containers at once.
//
// Each container carries a claim word that never waits: readers may share a
// container, but a reader meeting a writer, a writer meeting anyone, or any
// change of a read-only container ends the process. Callers serialise their
// writes to shared trees themselves.
#pragma once

#include <cstdint>

#include "std/base/ztbase.h"
#include "std/memory/ztheapstring.h"
#include "std/par/ztparvalue.h"

namespace ZTPAR {

// Error codes of module "ZTPAR" and their message texts, one row each: the
// codes below and the module's message table are both made from these rows.
#define ZTPAR_ERROR_ROWS(ROW)                                               \
    ROW(WrongName, 1041, L"Wrong name of parameter \"%ls\"")                \
    ROW(WrongType, 1042, L"Wrong type of parameter \"%ls\" value")          \
    ROW(AlreadyExists, 1043, L"Parameter with name \"%ls\" already exists") \
    ROW(DoesNotExist, 1044, L"Parameter with name \"%ls\" does not exist")  \
    ROW(WrongValue, 1045, L"Wrong value")                                   \
    ROW(WrongBinaryBuffer, 1046, L"Wrong buffer for BinaryValue")           \
    ROW(WrongDate, 1047, L"Wrong date value \"%ls\"")                       \
    ROW(WrongFreeCallback, 1048, L"Wrong callback to free buffer")          \
    ROW(WrongParams, 1049, L"Wrong params value")                           \
    ROW(WrongArray, 1050, L"Wrong array value")

namespace ZTPAR_ERR {
#define ZTPAR_ERROR_CODE(name, code, text) name = code,
enum : int { ZTPAR_ERROR_ROWS(ZTPAR_ERROR_CODE) };
#undef ZTPAR_ERROR_CODE
}  // namespace ZTPAR_ERR

class Params : public ZTSTD::ZTBaseQI {
public:
    // Deep copy; the copy is writable.
    virtual void Clone(Params** ppParams) = 0;
    // Nested containers copied, every other value object shared.
    virtual void Duplicate(Params** ppParams) = 0;
    virtual int32_t Compare(Params* pParams) = 0;
    // A present name raises "ZTPAR" 1043.
    virtual void AddValue(const wchar_t* szwName, Value* pValue) = 0;
    virtual void ReplaceValue(const wchar_t* szwName, Value* pValue) = 0;
    // An absent name gives false, or raises "ZTPAR" 1044 with bFailIfAbsent.
    virtual bool DeleteValue(const wchar_t* szwName, bool bFailIfAbsent) = 0;
    // An absent name raises "ZTPAR" 1044.
    virtual void SetValue(const wchar_t* szwName, Value* pValue) = 0;
    // The stored object itself, with a reference; absent: "ZTPAR" 1044.
    virtual void GetValue(const wchar_t* szwName, Value** ppValue) = 0;
    virtual bool GetValueNoThrow(const wchar_t* szwName, Value** ppValue) = 0;
    // One heap string per entry in name order; names must come in empty and
    // the caller frees them with ZTSTD_FreeHeapStringArray.
    virtual void GetNames(ZTSTD::HeapStringArray& names) = 0;
    virtual void Clear() = 0;
    virtual bool DoesExist(const wchar_t* szwName) = 0;
    // Clones of the source's values, overwriting; the source is unchanged.
    virtual void CopyFrom(Params* pSrc) = 0;
    // The source's value objects themselves, overwriting; the source is cleared.
    virtual void MoveFrom(Params* pSrc) = 0;
    virtual uint32_t GetSize() = 0;
    // One-way; reaches the containers of PARAMS_T values, not those in arrays.
    virtual void MakeReadOnly() = 0;
};

class EnumValuesCallback : public ZTSTD::ZTBaseQI {
public:
    // The value is borrowed; the result is not looked at.
    virtual bool OnValue(const wchar_t* szwName, Value* pValue) = 0;
};

class EnumValues : public ZTSTD::ZTBaseQI {
public:
    // One call per entry in name order, under a reader claim: a callback that
    // changes the same container ends the process.
    virtual void Enumerate(EnumValuesCallback* pCallback) = 0;
};

}  // namespace ZTPAR
