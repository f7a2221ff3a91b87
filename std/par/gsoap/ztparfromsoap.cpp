/*
 * Converts the SOAP runtime's decoded parameter trees into the program's own Value and Params
 * objects. ValueAtDepth picks a maker by the runtime's type number, and ParamsAtDepth converts a
 * list of named entries; they call each other for nested data and carry the depth along. The two
 * public functions start that recursion at depth 0. Results are built in local smart pointers and
 * handed over when complete, so an error on the way gives the caller no half-built tree.
 */
#include "std/par/gsoap/ztparfromsoap.h"

#include <cstdio>
#include <ctime>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/ztraise.h"
#include "std/base/zttime.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparbin.h"
#include "std/par/ztparfactory.h"

namespace ZTPAR {

namespace {

// Declared ahead because the makers below call back into these two.
void ValueAtDepth(const param__value* pSoap, Value** ppValue, int nDepth);
void ParamsAtDepth(const param__params* pSoap, Params** ppParams, int nDepth);

// Trees nest no deeper than the binary form takes, so that what is read
// here can always be written and read in that form.
int Deeper(int nDepth) {
    // A depth equal to kMaxNesting still passes and the next level throws. This also bounds the
    // recursion and so the stack that deep input can use.
    if (++nDepth > kMaxNesting)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
    return nDepth;
}

template <class I, class D>
void MakeValue(D datum, Value** ppValue) {
    ZTSTD::CPointer<I> p;
    CreateValue(datum, &p);
    *ppValue = p.Detach();
}

// The decoded bytes but the last; one byte or none gives a value with no data.
void MakeBinary(const xsd__base64Binary* pSoap, Value** ppValue) {
    ZTSTD::CPointer<ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    ZTSTD::CPointer<BinaryValue> pBinary;
    pFactory->CreateBinaryValue(&pBinary);
    // A size of 5 stores 4 bytes. The test for more than 1 also keeps a zero or negative size from
    // wrapping round in the cast.
    if (pSoap->__ptr && pSoap->__size > 1)
        pBinary->SetValue(pSoap->__ptr, static_cast<size_t>(pSoap->__size) - 1);
    *ppValue = pBinary.Detach();
}

void MakeArray(const param__arrayvalue* pSoap, Value** ppValue, int nDepth) {
    ZTSTD::CPointer<ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    ZTSTD::CPointer<ArrayValue> pArray;
    pFactory->CreateArrayValue(&pArray);
    // A missing item pointer or a count of 0 or less gives an empty array, not an error.
    const size_t nCount = pSoap->item && pSoap->__sizeitem > 0 ? static_cast<size_t>(pSoap->__sizeitem) : 0;
    pArray->SetSize(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        ZTSTD::CPointer<Value> pElement;
        // An element without data leaves pElement null, and that null is stored in its slot; a
        // params entry in the same state is an error.
        ValueAtDepth(&pSoap->item[i], &pElement, nDepth);
        pArray->SetAt(i, pElement);
    }
    *ppValue = pArray.Detach();
}

void MakeNested(const param__params* pSoap, Value** ppValue, int nDepth) {
    ZTSTD::CPointer<Params> pParams;
    // A list without a node leaves pParams null, and the value is then made from that null.
    ParamsAtDepth(pSoap, &pParams, nDepth);
    MakeValue<ParamsValue>(pParams.Get(), ppValue);
}

// The seconds of an "xsd:dateTime" text, -1 when it is not one of 1902..2037
// (a zone designator or fractions after the seconds are ignored).
int64_t DateTimeFromSoap(const char* szText) {
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    // All six numbers must be read: "2024-03-05" yields three and gives -1, while
    // "2024-03-05T10:20:30Z" yields six and becomes tm_year 124, tm_mon 2. Only the year's range
    // is checked here.
    if (!szText ||
        std::sscanf(szText, "%d-%d-%dT%d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute, &nSecond) != 6 ||
        nYear < 1902 || nYear > 2037)
        return -1;
    struct tm breakdown = {};
    breakdown.tm_year = nYear - 1900;
    breakdown.tm_mon = nMonth - 1;
    breakdown.tm_mday = nDay;
    breakdown.tm_hour = nHour;
    breakdown.tm_min = nMinute;
    breakdown.tm_sec = nSecond;
    return ZTSTD_MkGmTime(&breakdown);
}

void ValueAtDepth(const param__value* pSoap, Value** ppValue, int nDepth) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    // Missing data is no error at this level: no value is made, and the caller decides what that
    // means.
    if (!pSoap || !pSoap->data)
        return;
    const void* pData = pSoap->data;
    // The type number alone says what the untyped data pointer refers to, so each cast must match
    // its case label. Schema types and plain C++ types with the same representation share a case.
    switch (pSoap->__type) {
    case SOAP_TYPE_xsd__boolean:
    case SOAP_TYPE_bool:
        MakeValue<BoolValue>(*static_cast<const bool*>(pData), ppValue);
        break;
    case SOAP_TYPE_int:
        MakeValue<IntValue>(static_cast<int32_t>(*static_cast<const int*>(pData)), ppValue);
        break;
    case SOAP_TYPE_xsd__long:
    case SOAP_TYPE_LONG64:
        MakeValue<LongValue>(static_cast<int64_t>(*static_cast<const LONG64*>(pData)), ppValue);
        break;
    case SOAP_TYPE_xsd__float:
    case SOAP_TYPE_float:
        MakeValue<FloatValue>(*static_cast<const float*>(pData), ppValue);
        break;
    case SOAP_TYPE_xsd__double:
    case SOAP_TYPE_double:
        MakeValue<DoubleValue>(*static_cast<const double*>(pData), ppValue);
        break;
    // The runtime hands strings over as the text itself.
    case SOAP_TYPE_xsd__wstring:
        MakeValue<StringValue>(static_cast<const wchar_t*>(pData), ppValue);
        break;
    case SOAP_TYPE_xsd__date:
        MakeValue<DateValue>(static_cast<const char*>(pData), ppValue);
        break;
    case SOAP_TYPE_xsd__dateTime:
        MakeValue<DateTimeValue>(DateTimeFromSoap(static_cast<const char*>(pData)), ppValue);
        break;
    case SOAP_TYPE_xsd__base64Binary:
        MakeBinary(static_cast<const xsd__base64Binary*>(pData), ppValue);
        break;
    case SOAP_TYPE_param__params:
        // Only containers go one level deeper. The depth is passed by value, so siblings don't add
        // up: ten lists side by side count as one level.
        MakeNested(static_cast<const param__params*>(pData), ppValue, Deeper(nDepth));
        break;
    case SOAP_TYPE_param__arrayvalue:
        MakeArray(static_cast<const param__arrayvalue*>(pData), ppValue, Deeper(nDepth));
        break;
    default:
        // An unknown type ends the whole conversion, so no entry is dropped silently.
        ZTERR_THROW(L"ZTPAR", ZTPAR_ERR::WrongType, nullptr, L"");
    }
}

void ParamsAtDepth(const param__params* pSoap, Params** ppParams, int nDepth) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    // No node gives no Params at all, whereas a node without items gives an empty Params object.
    if (!pSoap || !pSoap->node)
        return;
    ZTSTD::CPointer<Params> pParams;
    ZTPAR_CreateParams(&pParams);
    const param__node* pNode = pSoap->node;
    const int nCount = pNode->item ? pNode->__sizeitem : 0;
    for (int i = 0; i < nCount; ++i) {
        const param__entry& entry = pNode->item[i];
        ZTSTD::CPointer<Value> pValue;
        ValueAtDepth(entry.value, &pValue, nDepth);
        // Every entry must carry a value. The throw abandons the entries added so far, as pParams
        // has not been handed over yet.
        if (!pValue)
            ZTSTD_THROW_ASSERTION("pValue != NULL");
        pParams->AddValue(entry.name ? entry.name : L"", pValue);
    }
    *ppParams = pParams.Detach();
}

}  // namespace

void ValueFromSoap(const param__value* pSoap, Value** ppValue) {
    ValueAtDepth(pSoap, ppValue, 0);
}

void ParamsFromSoap(const param__params* pSoap, Params** ppParams) {
    // The outermost list is not counted as a level; the first container inside it is level 1.
    ParamsAtDepth(pSoap, ppParams, 0);
}

}  // namespace ZTPAR
