// The values factory of module "ZTPAR", its counted start and stop, and the
// creators the rest of the framework uses.
#pragma once

#include <cstdint>

#include "std/base/ztbase.h"
#include "std/par/ztparams.h"
#include "std/par/ztparvalue.h"

namespace ZTPAR {

// Every out-parameter must be non-null and empty ("ZTSTD" 1187 "ppVal").
class ValuesFactory : public ZTSTD::ZTBase {
public:
    virtual void CreateStringValue(StringValue** ppVal) = 0;
    virtual void CreateBoolValue(BoolValue** ppVal) = 0;
    virtual void CreateIntValue(IntValue** ppVal) = 0;
    virtual void CreateLongValue(LongValue** ppVal) = 0;
    virtual void CreateDateTimeValue(DateTimeValue** ppVal) = 0;
    virtual void CreateDateValue(DateValue** ppVal) = 0;
    virtual void CreateBinaryValue(BinaryValue** ppVal) = 0;
    virtual void CreateFloatValue(FloatValue** ppVal) = 0;
    virtual void CreateDoubleValue(DoubleValue** ppVal) = 0;
    // Already holds a new empty container.
    virtual void CreateParamsValue(ParamsValue** ppVal) = 0;
    virtual void CreateArrayValue(ArrayValue** ppVal) = 0;
};

// A value already set through its setter. Each checks "ppValue" and raises
// "ZTSTD" 1185 with "ZTPAR" while the module is stopped. A setter's error
// leaves the new value in *ppValue for the caller's holder to release.
void CreateValue(const wchar_t* szwValue, StringValue** ppValue);
void CreateValue(bool bValue, BoolValue** ppValue);
void CreateValue(int32_t nValue, IntValue** ppValue);
void CreateValue(int64_t nValue, LongValue** ppValue);
// Only the low 32 bits reach the setter (a negative result becomes -1).
void CreateValue(int64_t nTime, DateTimeValue** ppValue);
void CreateValue(const char* szValue, DateValue** ppValue);
void CreateValue(float fValue, FloatValue** ppValue);
void CreateValue(double dValue, DoubleValue** ppValue);
// Holds the given container, or none for null.
void CreateValue(Params* pValue, ParamsValue** ppValue);

}  // namespace ZTPAR

// Counted: the first start brings up the core framework, registers the
// "ZTPAR" texts and makes the factory; the last stop undoes it. A failure of
// either ends the process.
void ZTPAR_Initialize();
void ZTPAR_Deinitialize();

// The module's factory with a reference; "ZTSTD" 1185 while stopped.
void ZTPAR_GetValuesFactory(ZTPAR::ValuesFactory** ppFact);
// A new empty, writable container (the module must be started).
void ZTPAR_CreateParams(ZTPAR::Params** ppParams);
