/*
 * Checks the value kinds of the parameter library through their common Value interface: type
 * codes, order, cloning, and who owns text, bytes and array elements. Small builders make values
 * through the factory and return them as CPointer<Value>, and a table of smaller and larger pairs
 * runs through one loop of Compare and Clone checks. The later tests each take one rule, such as
 * NaN order or the release of an adopted buffer. Expected failures go through RaisedBy, which
 * returns the code and message to compare. The binary tests count callbacks in globals that
 * outlive a test, so they zero the counter first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "unit/par/par_fixture.h"

namespace {

using ZTSTD::CPointer;
using ZTPAR::Value;
using Maker = std::function<CPointer<Value>()>;

template <class I>
CPointer<Value> Made(void (ZTPAR::ValuesFactory::*pCreate)(I**)) {
    CPointer<I> p;
    (Factory().Get()->*pCreate)(&p);
    return CPointer<Value>(p.Detach());
}

// The two-argument SetValue copies, so the value stays valid after the initializer list is gone.
// Bytes({1, 0x7F}) gives a value of size 2.
CPointer<Value> Bytes(std::initializer_list<unsigned char> bytes) {
    CPointer<ZTPAR::BinaryValue> p;
    Factory()->CreateBinaryValue(&p);
    p->SetValue(static_cast<const void*>(bytes.begin()), bytes.size());
    return CPointer<Value>(p.Detach());
}

// The size must be set before the loop, since SetAt raises 1188 for an index at or above it. The
// pointers are borrowed: a temporary such as Int(1) lives to the end of the caller's full
// expression, and by then SetAt has taken the array's own reference. A null entry leaves its slot
// empty.
CPointer<Value> ArrayOf(std::initializer_list<Value*> values) {
    CPointer<ZTPAR::ArrayValue> p;
    Factory()->CreateArrayValue(&p);
    p->SetSize(values.size());
    size_t i = 0;
    for (Value* pValue : values)
        p->SetAt(i++, pValue);
    return CPointer<Value>(p.Detach());
}

CPointer<Value> ParamsWith(const wchar_t* szwName, Value* pValue) {
    CPointer<ZTPAR::Params> pParams = NewParams();
    pParams->AddValue(szwName, pValue);
    return Nested(pParams);
}

// Clone raises 1187 when its target already holds a value, so each call starts from an empty
// pointer.
CPointer<Value> CloneOf(Value* p) {
    CPointer<Value> pClone;
    p->Clone(&pClone);
    return pClone;
}

// The makers run inside the test loop, so a row builds its objects only when it is reached. Both
// must give kind nType, and the smaller must compare as exactly -1 against the larger.
struct KindRow {
    const char* szKind;
    int32_t nType;
    Maker makeSmaller;
    Maker makeLarger;
};

using ParValues = ParUp;

// For every kind: its code, order both ways, and a clone that is a new object
// equal to its source.
TEST_F(ParValues, EachKindComparesAndClones) {
    // Rows beyond the plain pairs fix the finer order rules. Text goes by unit value, so "Apple"
    // (0x41) is below "apple" (0x61), and a prefix comes first. High bytes count as unsigned: as a
    // signed byte 0x80 would be -128 and sort below 0x7F. Size outranks content for binaries and
    // arrays, so {9} is below {1, 1}. A missing container or an empty slot is below a present one,
    // even an empty container or Int(0).
    const KindRow rows[] = {
        {"string", ZTPAR::STRING_T, [] { return Str(L"Apple"); }, [] { return Str(L"apple"); }},
        {"string prefix", ZTPAR::STRING_T, [] { return Str(L"ab"); }, [] { return Str(L"abc"); }},
        {"string high unit", ZTPAR::STRING_T, [] { return Str(L"\x7FFF"); }, [] { return Str(L"\x8000"); }},
        {"bool", ZTPAR::BOOL_T, [] { return NewValue<ZTPAR::BoolValue>(false); },
         [] { return NewValue<ZTPAR::BoolValue>(true); }},
        {"int", ZTPAR::INT_T, [] { return Int(-5); }, [] { return Int(3); }},
        {"long", ZTPAR::LONG_T, [] { return NewValue<ZTPAR::LongValue>(int64_t{-1} << 40); },
         [] { return NewValue<ZTPAR::LongValue>(int64_t{1} << 40); }},
        {"date-time", ZTPAR::DATE_TIME_T, [] { return NewValue<ZTPAR::DateTimeValue>(int64_t{-7}); },
         [] { return NewValue<ZTPAR::DateTimeValue>(int64_t{200}); }},
        {"date", ZTPAR::DATE_T, [] { return NewValue<ZTPAR::DateValue>("2020-01-01"); },
         [] { return NewValue<ZTPAR::DateValue>("2020-01-02"); }},
        {"date high byte", ZTPAR::DATE_T, [] { return NewValue<ZTPAR::DateValue>("a\x7F"); },
         [] { return NewValue<ZTPAR::DateValue>("a\x80"); }},
        {"binary bytes", ZTPAR::BINARY_T, [] { return Bytes({1, 0x7F}); }, [] { return Bytes({1, 0x80}); }},
        {"binary size first", ZTPAR::BINARY_T, [] { return Bytes({9}); }, [] { return Bytes({1, 1}); }},
        {"float", ZTPAR::FLOAT_T, [] { return NewValue<ZTPAR::FloatValue>(1.5f); },
         [] { return NewValue<ZTPAR::FloatValue>(2.5f); }},
        {"double", ZTPAR::DOUBLE_T, [] { return NewValue<ZTPAR::DoubleValue>(-1.0); },
         [] { return NewValue<ZTPAR::DoubleValue>(1.0); }},
        {"params", ZTPAR::PARAMS_T, [] { return ParamsWith(L"a", Int(1)); }, [] { return ParamsWith(L"a", Int(2)); }},
        {"params none first", ZTPAR::PARAMS_T, [] { return Nested(nullptr); }, [] { return Nested(NewParams()); }},
        {"array", ZTPAR::ARRAY_T, [] { return ArrayOf({Int(1)}); }, [] { return ArrayOf({Int(2)}); }},
        {"array count first", ZTPAR::ARRAY_T, [] { return ArrayOf({Int(9)}); }, [] { return ArrayOf({Int(1), Int(1)}); }},
        {"array empty slot first", ZTPAR::ARRAY_T, [] { return ArrayOf({nullptr}); }, [] { return ArrayOf({Int(0)}); }},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.szKind);
        CPointer<Value> pSmall = row.makeSmaller();
        CPointer<Value> pLarge = row.makeLarger();
        EXPECT_EQ(row.nType, pSmall->GetType());
        // Within one kind the result is exactly -1, 0 or 1; larger magnitudes belong to values of
        // different kinds.
        EXPECT_EQ(-1, pSmall->Compare(pLarge));
        EXPECT_EQ(1, pLarge->Compare(pSmall));
        EXPECT_EQ(0, pSmall->Compare(pSmall));
        // Both ends are cloned, so special contents such as a missing container or an empty slot
        // pass through Clone as well.
        for (Value* pSource : {pSmall.Get(), pLarge.Get()}) {
            CPointer<Value> pClone = CloneOf(pSource);
            EXPECT_NE(pSource, pClone.Get());
            // A count of 1 means pClone is the sole owner: Clone kept no reference of its own.
            EXPECT_EQ(1, RefCount(pClone));
            EXPECT_EQ(row.nType, pClone->GetType());
            EXPECT_EQ(0, pClone->Compare(pSource));
            EXPECT_EQ(0, pSource->Compare(pClone));
        }
    }
}

// String and date start with an empty text that can be read without a null check, whereas an empty
// binary gives a null pointer and size 0.
TEST_F(ParValues, FactoryMadeValuesStartEmpty) {
    CPointer<ZTPAR::StringValue> pString;
    Factory()->CreateStringValue(&pString);
    EXPECT_STREQ(L"", pString->GetValue());
    CPointer<ZTPAR::DateTimeValue> pTime;
    Factory()->CreateDateTimeValue(&pTime);
    EXPECT_EQ(0, pTime->GetValue());
    CPointer<ZTPAR::DateValue> pDate;
    Factory()->CreateDateValue(&pDate);
    EXPECT_STREQ("", pDate->GetValue());
    CPointer<ZTPAR::BinaryValue> pBinary;
    Factory()->CreateBinaryValue(&pBinary);
    EXPECT_EQ(nullptr, pBinary->GetValue());
    EXPECT_EQ(0u, pBinary->GetSize());
    CPointer<ZTPAR::ArrayValue> pArray;
    Factory()->CreateArrayValue(&pArray);
    EXPECT_EQ(0u, pArray->GetSize());
    CPointer<ZTPAR::BoolValue> pBool;
    Factory()->CreateBoolValue(&pBool);
    EXPECT_FALSE(pBool->GetValue());
    CPointer<ZTPAR::DoubleValue> pDouble;
    Factory()->CreateDoubleValue(&pDouble);
    EXPECT_EQ(0.0, pDouble->GetValue());
    // Every factory-made kind reports its code.
    const struct {
        CPointer<Value> pValue;
        // Written as plain numbers 1 to 11, so renumbering the type constants fails here even
        // where tests that use their names would still pass.
        int32_t nType;
    } kinds[] = {
        {Made(&ZTPAR::ValuesFactory::CreateStringValue), 1}, {Made(&ZTPAR::ValuesFactory::CreateBoolValue), 2},
        {Made(&ZTPAR::ValuesFactory::CreateIntValue), 3},    {Made(&ZTPAR::ValuesFactory::CreateLongValue), 4},
        {Made(&ZTPAR::ValuesFactory::CreateDateTimeValue), 5}, {Made(&ZTPAR::ValuesFactory::CreateDateValue), 6},
        {Made(&ZTPAR::ValuesFactory::CreateBinaryValue), 7}, {Made(&ZTPAR::ValuesFactory::CreateFloatValue), 8},
        {Made(&ZTPAR::ValuesFactory::CreateDoubleValue), 9}, {Made(&ZTPAR::ValuesFactory::CreateParamsValue), 10},
        {Made(&ZTPAR::ValuesFactory::CreateArrayValue), 11},
    };
    for (const auto& kind : kinds)
        EXPECT_EQ(kind.nType, kind.pValue->GetType());
}

// Across kinds the result is this value's code minus the other's, whatever they contain: string 1
// minus int 3 is -2, and string 1 minus array 11 is -10.
TEST_F(ParValues, DifferentKindsCompareByTypeCode) {
    EXPECT_EQ(-2, Str(L"x")->Compare(Int(1)));
    EXPECT_EQ(2, Int(1)->Compare(Str(L"x")));
    EXPECT_EQ(-10, Str(L"x")->Compare(ArrayOf({})));
}

TEST_F(ParValues, BadArgumentsOfCloneAndCompare) {
    CPointer<Value> pInt = Int(1);
    EXPECT_EQ(L"Bad parameter \"pValue\"", RaisedBy([&] { pInt->Compare(nullptr); }).wstrMessage);
    EXPECT_EQ(L"Bad parameter \"ppValue\"", RaisedBy([&] { pInt->Clone(nullptr); }).wstrMessage);
    CPointer<Value> pFull = Int(2);
    // The raw address is kept to show that a refused Clone leaves the target's old value in place
    // instead of releasing or replacing it.
    Value* pKept = pFull;
    EXPECT_EQ(1187, RaisedBy([&] { pInt->Clone(&pFull); }).nCode);
    EXPECT_EQ(pKept, pFull.Get());
}

TEST_F(ParValues, StringEmptyAndNullAreOneAndClonesShareTheText) {
    CPointer<ZTPAR::StringValue> pEmpty, pNull;
    ZTPAR::CreateValue(L"", &pEmpty);
    // Null is stored as an empty text, so GetValue gives a readable pointer and the two values
    // compare equal.
    ZTPAR::CreateValue(static_cast<const wchar_t*>(nullptr), &pNull);
    ASSERT_NE(nullptr, pNull->GetValue());
    EXPECT_STREQ(L"", pNull->GetValue());
    EXPECT_EQ(0, pEmpty->Compare(pNull));

    CPointer<ZTPAR::StringValue> pText;
    ZTPAR::CreateValue(L"shared", &pText);
    CPointer<Value> pClone = CloneOf(pText);
    // On wide pointers EXPECT_EQ compares addresses, not characters: source and clone hold the
    // very same text.
    EXPECT_EQ(pText->GetValue(), static_cast<ZTPAR::StringValue*>(pClone.Get())->GetValue());
    // As the text is shared, assigning must give pText another one. Writing into the old one would
    // change the clone too.
    pText->AssignValue(L"other");
    EXPECT_STREQ(L"shared", static_cast<ZTPAR::StringValue*>(pClone.Get())->GetValue());
    EXPECT_STREQ(L"other", pText->GetValue());
}

TEST_F(ParValues, DateTextsAreOwnedCopies) {
    CPointer<ZTPAR::DateValue> pDate;
    Factory()->CreateDateValue(&pDate);
    // The shared empty text is kept by a clone; an owned text is copied.
    EXPECT_EQ(pDate->GetValue(), static_cast<ZTPAR::DateValue*>(CloneOf(pDate).Get())->GetValue());
    char szText[] = "2021-03-04";
    pDate->SetValue(szText);
    // Changing the caller's array after the call shows that SetValue took a copy and did not keep
    // the pointer.
    szText[0] = 'X';
    EXPECT_STREQ("2021-03-04", pDate->GetValue());
    CPointer<Value> pClone = CloneOf(pDate);
    EXPECT_NE(pDate->GetValue(), static_cast<ZTPAR::DateValue*>(pClone.Get())->GetValue());
    // Set from its own text.
    pDate->SetValue(pDate->GetValue());
    // The argument pointed into the buffer being replaced. The setter has to copy it before it
    // frees the old text, or it would read freed memory.
    EXPECT_STREQ("2021-03-04", pDate->GetValue());
    // Null resets the date to the empty text, so GetValue still never returns null here.
    pDate->SetValue(nullptr);
    EXPECT_STREQ("", pDate->GetValue());
}

// NaN is neither equal to nor greater than anything, and Compare answers -1 in that case. The
// order is then not symmetric, so sorting by Compare has no consistent result when NaN values are
// present.
TEST_F(ParValues, NanComparesLowerBothWays) {
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    CPointer<Value> a = NewValue<ZTPAR::DoubleValue>(dNan);
    CPointer<Value> b = NewValue<ZTPAR::DoubleValue>(dNan);
    EXPECT_EQ(-1, a->Compare(b));
    EXPECT_EQ(-1, b->Compare(a));
    // Even an object against itself gives -1, so a shortcut that returns 0 for equal pointers
    // would break this.
    EXPECT_EQ(-1, a->Compare(a));
    CPointer<Value> f = NewValue<ZTPAR::FloatValue>(std::numeric_limits<float>::quiet_NaN());
    CPointer<Value> g = NewValue<ZTPAR::FloatValue>(1.0f);
    EXPECT_EQ(-1, f->Compare(g));
    EXPECT_EQ(-1, g->Compare(f));
}

// Number of OnFree calls and the arguments of the last one.
int g_nCallbacks = 0;
void* g_pFreedData = nullptr;
void* g_pFreedContext = nullptr;
// Only records the call and frees nothing, because the buffers handed over in these tests are
// static arrays.
void OnFree(void* pData, void* pContext) {
    ++g_nCallbacks;
    g_pFreedData = pData;
    g_pFreedContext = pContext;
}

TEST_F(ParValues, AdoptedBufferIsFreedOnceByItsLastSharer) {
    static unsigned char buffer[] = {1, 2, 3};
    // Only the address matters: the callback must receive this same pointer back.
    int nContext = 0;
    // Each order of the three releases.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    for (const auto& order : orders) {
        g_nCallbacks = 0;
        CPointer<ZTPAR::BinaryValue> pOwner;
        Factory()->CreateBinaryValue(&pOwner);
        pOwner->SetValue(buffer, sizeof(buffer), OnFree, &nContext);
        CPointer<Value> holders[3];
        // Attach takes over the reference that Detach gave up. If pOwner kept one, the third
        // release below would not be the last and the callback would not run.
        holders[0].Attach(pOwner.Detach());
        holders[1] = CloneOf(holders[0]);
        // A clone of a clone, so sharing has to be counted along the chain and not just between a
        // source and its direct copy.
        holders[2] = CloneOf(holders[1]);
        EXPECT_EQ(buffer, static_cast<ZTPAR::BinaryValue*>(holders[2].Get())->GetValue());
        // Order {2, 1, 0} ends with the source value, the other two with the clone of the clone.
        holders[order[0]].Release();
        holders[order[1]].Release();
        // One holder still uses the buffer, so freeing it now would leave that holder with a
        // dangling pointer.
        EXPECT_EQ(0, g_nCallbacks);
        holders[order[2]].Release();
        EXPECT_EQ(1, g_nCallbacks);
        EXPECT_EQ(buffer, g_pFreedData);
        EXPECT_EQ(&nContext, g_pFreedContext);
    }
}

TEST_F(ParValues, BinarySettersDropThePreviousContent) {
    static unsigned char buffer[] = {5, 6};
    CPointer<ZTPAR::BinaryValue> p;
    Factory()->CreateBinaryValue(&p);
    g_nCallbacks = 0;
    p->SetValue(buffer, sizeof(buffer), OnFree, nullptr);

    // A copy of 0 bytes from a real pointer is empty; the adopted buffer went.
    p->SetValue(static_cast<const void*>(buffer), 0);
    // Setting new content gives up the old at once, so the callback has run although p itself is
    // still alive.
    EXPECT_EQ(1, g_nCallbacks);
    EXPECT_EQ(nullptr, p->GetValue());
    EXPECT_EQ(0u, p->GetSize());

    p->SetValue(static_cast<const void*>(buffer), sizeof(buffer));
    EXPECT_NE(static_cast<const void*>(buffer), p->GetValue());
    EXPECT_EQ(0, std::memcmp(buffer, p->GetValue(), sizeof(buffer)));
    CPointer<Value> pClone = CloneOf(p);
    // Copied bytes are copied again for a clone, unlike an adopted buffer, which source and clone
    // share.
    EXPECT_NE(p->GetValue(), static_cast<ZTPAR::BinaryValue*>(pClone.Get())->GetValue());

    const Raised noCallback = RaisedBy([&] { p->SetValue(buffer, sizeof(buffer), nullptr, nullptr); });
    EXPECT_EQ(L"Bad parameter \"callback\"", noCallback.wstrMessage);
    // The size was 2 before the refused call: the old content is dropped even when the new
    // arguments are bad.
    EXPECT_EQ(0u, p->GetSize());

    p->SetValue(static_cast<const void*>(buffer), sizeof(buffer));
    // Null data with 2 bytes fails both halves of the assertion: there is no pointer, and the size
    // is not 0. Content is set again just before, so there is something for this failure to drop.
    const Raised noData = RaisedBy([&] { p->SetValue(nullptr, 2, OnFree, nullptr); });
    EXPECT_EQ(1198, noData.nCode);
    EXPECT_EQ(L"Assertion \"(value && bytes > 0) || (bytes == 0)\" failed", noData.wstrMessage);
    EXPECT_EQ(nullptr, p->GetValue());

    // Adopting an empty buffer is allowed and still calls back.
    g_nCallbacks = 0;
    p->SetValue(nullptr, 0, OnFree, nullptr);
    p.Release();
    // The callback runs although data was null and size 0, so an owner may rely on it to clean up
    // its context.
    EXPECT_EQ(1, g_nCallbacks);
}

TEST_F(ParValues, ArraySlotsAndTheirBounds) {
    CPointer<ZTPAR::ArrayValue> p;
    Factory()->CreateArrayValue(&p);
    p->SetSize(3);
    // Slots added by SetSize start out null, and 2 is the last valid index for size 3.
    EXPECT_EQ(nullptr, p->GetAt(2));
    const Raised beyond = RaisedBy([&] { p->SetAt(3, Int(1)); });
    EXPECT_EQ(L"ZTSTD", beyond.wstrModule);
    EXPECT_EQ(1188, beyond.nCode);
    EXPECT_EQ(L"Index value is out of range", beyond.wstrMessage);
    EXPECT_EQ(1188, RaisedBy([&] { p->GetAt(3); }).nCode);
    EXPECT_EQ(L"Bad parameter \"size\"", RaisedBy([&] { p->SetSize(0x7FFFFFFF); }).wstrMessage);
    // A refused resize leaves the array as it was.
    EXPECT_EQ(3u, p->GetSize());

    CPointer<Value> pSlot1 = Int(1), pSlot2 = Int(2);
    p->SetAt(1, pSlot1);
    p->SetAt(2, pSlot2);
    // One reference is pSlot1's, the other the array's.
    EXPECT_EQ(2, RefCount(pSlot1));

    // The out-parameter is checked before the index.
    CPointer<Value> pFull = Int(0);
    // Both arguments are wrong here, so the message shows which check comes first.
    EXPECT_EQ(L"Bad parameter \"value\"", RaisedBy([&] { p->GetAt(7, &pFull); }).wstrMessage);
    CPointer<Value> pOut;
    EXPECT_EQ(1188, RaisedBy([&] { p->GetAt(7, &pOut); }).nCode);
    p->GetAt(1, &pOut);
    EXPECT_EQ(pSlot1.Get(), pOut.Get());
    // GetAt refuses a filled target, so pOut has to be emptied before it is used again.
    pOut.Release();
    p->GetAt(0, &pOut);
    // An empty slot within range gives null and raises nothing.
    EXPECT_EQ(nullptr, pOut.Get());

    // Shrinking from 3 to 1 cuts off slots 1 and 2 and releases what they held, so both counts
    // fall back to 1.
    p->SetSize(1);
    EXPECT_EQ(1, RefCount(pSlot1));
    EXPECT_EQ(1, RefCount(pSlot2));
}

TEST_F(ParValues, ClonesAreDeepThroughContainersAndArrays) {
    CPointer<Value> pLeaf = Int(7);
    CPointer<Value> pArray = ArrayOf({pLeaf, nullptr});
    CPointer<ZTPAR::Params> pInner = NewParams();
    pInner->AddValue(L"list", pArray);
    CPointer<Value> pNested = Nested(pInner);

    CPointer<Value> pClone = CloneOf(pNested);
    // A borrowed pointer, valid only while pClone keeps the container alive.
    ZTPAR::Params* pInnerClone = static_cast<ZTPAR::ParamsValue*>(pClone.Get())->GetValue();
    ASSERT_NE(nullptr, pInnerClone);
    EXPECT_NE(pInner.Get(), pInnerClone);
    CPointer<Value> pArrayClone;
    pInnerClone->GetValue(L"list", &pArrayClone);
    EXPECT_NE(pArray.Get(), pArrayClone.Get());
    auto* pArrayValue = static_cast<ZTPAR::ArrayValue*>(pArrayClone.Get());
    // The chain is container value, container, array, leaf, and each level must be a new object.
    // Sharing the leaf would let a change through one copy show in the other.
    EXPECT_NE(pLeaf.Get(), pArrayValue->GetAt(0));
    EXPECT_EQ(nullptr, pArrayValue->GetAt(1));
    EXPECT_EQ(0, pClone->Compare(pNested));
    EXPECT_EQ(2, RefCount(pLeaf));  // the caller and the source array only

    // A value holding no container clones to one holding none.
    CPointer<Value> pNone = Nested(nullptr);
    EXPECT_EQ(nullptr, static_cast<ZTPAR::ParamsValue*>(CloneOf(pNone).Get())->GetValue());
}

}  // namespace
