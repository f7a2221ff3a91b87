// The values factory: one creator per value kind, and the twelve pools
// through which every final release passes.
#pragma once

#include "std/base/ztbase.h"
#include "std/par/ztparamsimpl.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztvalues.h"
#include "std/par/ztvaluespool.h"

namespace ZTPAR {

// Constructing the factory starts the module: each pool base registers itself for its class, and
// NewPooledObject works from then on. The destructor takes the registrations back. A class without
// a pool base here cannot be made, since NewPooledObject finds no pool and throws. A second
// factory takes over the registrations, and destroying the older one leaves them alone, because a
// pool clears only its own pointer.
class CValuesFactory : public ZTSTD::ZTBaseImpl<ValuesFactory>,
                       public ZTSTD_POOL2::ValuesPool<CStringValue>,
                       public ZTSTD_POOL2::ValuesPool<CBoolValue>,
                       public ZTSTD_POOL2::ValuesPool<CIntValue>,
                       public ZTSTD_POOL2::ValuesPool<CLongValue>,
                       public ZTSTD_POOL2::ValuesPool<CDateTimeValue>,
                       public ZTSTD_POOL2::ValuesPool<CDateValue>,
                       public ZTSTD_POOL2::ValuesPool<CBinaryValue>,
                       public ZTSTD_POOL2::ValuesPool<CFloatValue>,
                       public ZTSTD_POOL2::ValuesPool<CDoubleValue>,
                       public ZTSTD_POOL2::ValuesPool<CParamsValue>,
                       public ZTSTD_POOL2::ValuesPool<CArrayValue>,
                       public ZTSTD_POOL2::ValuesPool<CParamsImpl> {
public:
    // As with the other creators, the out pointer must be non-null and hold null, and the caller
    // releases the object.
    void CreateStringValue(StringValue** ppVal) override;
    void CreateBoolValue(BoolValue** ppVal) override;
    void CreateIntValue(IntValue** ppVal) override;
    void CreateLongValue(LongValue** ppVal) override;
    void CreateDateTimeValue(DateTimeValue** ppVal) override;
    void CreateDateValue(DateValue** ppVal) override;
    void CreateBinaryValue(BinaryValue** ppVal) override;
    void CreateFloatValue(FloatValue** ppVal) override;
    void CreateDoubleValue(DoubleValue** ppVal) override;
    void CreateParamsValue(ParamsValue** ppVal) override;
    void CreateArrayValue(ArrayValue** ppVal) override;

    // Gives the bare container, without a ParamsValue around it.
    void CreateParams(Params** ppParams);
};

}  // namespace ZTPAR
