/*
 * Makes the module's values and containers. Most creators go through one template that checks the
 * out pointer and takes a new object from NewPooledObject, which throws unless the pool of that
 * class is registered. The caller receives the object's first reference.
 */
#include "std/par/ztvaluesfactory.h"

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/par/ztparobjects.h"

namespace ZTPAR {

namespace {

// A non-null *ppVal is refused because overwriting it would lose the reference it holds. nLine is
// the creator's own line, so the error names that creator and not this template.
template <class T, class I>
void Create(I** ppVal, int nLine) {
    if (!ppVal || *ppVal)
        ZTSTD_THROW_BAD_PARAM_AT(__FILE__, nLine, "ppVal");
    *ppVal = NewPooledObject<T>();
}

}  // namespace

void CValuesFactory::CreateStringValue(StringValue** ppVal) { Create<CStringValue>(ppVal, __LINE__); }
void CValuesFactory::CreateBoolValue(BoolValue** ppVal) { Create<CBoolValue>(ppVal, __LINE__); }
void CValuesFactory::CreateIntValue(IntValue** ppVal) { Create<CIntValue>(ppVal, __LINE__); }
void CValuesFactory::CreateLongValue(LongValue** ppVal) { Create<CLongValue>(ppVal, __LINE__); }
void CValuesFactory::CreateDateTimeValue(DateTimeValue** ppVal) { Create<CDateTimeValue>(ppVal, __LINE__); }
void CValuesFactory::CreateDateValue(DateValue** ppVal) { Create<CDateValue>(ppVal, __LINE__); }
void CValuesFactory::CreateBinaryValue(BinaryValue** ppVal) { Create<CBinaryValue>(ppVal, __LINE__); }
void CValuesFactory::CreateFloatValue(FloatValue** ppVal) { Create<CFloatValue>(ppVal, __LINE__); }
void CValuesFactory::CreateDoubleValue(DoubleValue** ppVal) { Create<CDoubleValue>(ppVal, __LINE__); }
void CValuesFactory::CreateArrayValue(ArrayValue** ppVal) { Create<CArrayValue>(ppVal, __LINE__); }

// Does not use Create, because a params value is handed out with a container already set.
void CValuesFactory::CreateParamsValue(ParamsValue** ppVal) {
    if (!ppVal || *ppVal)
        ZTSTD_THROW_BAD_PARAM("ppVal");
    // Held locally until the end: if making or setting the container throws, the value is released
    // and *ppVal stays null.
    ZTSTD::CPointer<ParamsValue> pValue(NewPooledObject<CParamsValue>());
    ZTSTD::CPointer<Params> pParams;
    ZTPAR_CreateParams(&pParams);
    pValue->SetValue(pParams);
    *ppVal = pValue.Detach();
}

void CValuesFactory::CreateParams(Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    *ppParams = NewPooledObject<CParamsImpl>();
}

}  // namespace ZTPAR
