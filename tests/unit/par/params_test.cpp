/*
 * Exercises ZTPAR::Params, a container of named values: its order, the sharing of stored objects,
 * refused changes, comparison, the copying operations and the read-only flag. Tests build their
 * input with helpers such as Int, Str and Nested and read it back through GetNames, enumeration or
 * GetValue. Pointer identity and reference counts show whether an object was shared or cloned, so
 * an extra CPointer kept in a test would change the counts it expects. ParUp keeps the module
 * started around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "std/memory/ztheapstring.h"
#include "unit/par/par_fixture.h"

namespace {

using ZTSTD::CPointer;
using ZTPAR::Params;
using ZTPAR::Value;

// Lives on the caller's stack, so AddRef and Release count nothing and return a constant 1.
class NameCollector : public ZTPAR::EnumValuesCallback {
public:
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    bool QueryInterface(const char*, void**) override { return false; }
    bool OnValue(const wchar_t* szwName, Value* pValue) override {
        names.push_back(szwName);
        values.push_back(pValue);
        // False lets the enumeration go on; Enumerated relies on this to receive every name.
        return false;
    }
    std::vector<std::wstring> names;
    // Borrowed pointers: no reference is taken, so they are good only while the container holds
    // the values.
    std::vector<Value*> values;
};

// The strings belong to the array, so they are copied before it is freed.
std::vector<std::wstring> Names(Params* p) {
    ZTSTD::HeapStringArray arr;
    p->GetNames(arr);
    std::vector<std::wstring> names;
    for (int i = 0; i < arr.m_nwstr; ++i)
        names.push_back(arr.m_pwstr[i]);
    // A null pointer follows the last name and is not counted in m_nwstr.
    EXPECT_EQ(nullptr, arr.m_pwstr[arr.m_nwstr]);
    ZTSTD_FreeHeapStringArray(arr);
    return names;
}

// The interface is chosen by its name and written through an untyped pointer, so the text and the
// type of pEnum must agree. pEnum releases the reference the query hands out.
std::vector<std::wstring> Enumerated(Params* p) {
    CPointer<ZTPAR::EnumValues> pEnum;
    EXPECT_TRUE(p->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnum)));
    NameCollector collector;
    pEnum->Enumerate(&collector);
    return collector.names;
}

// Returns a borrowed pointer: the local holder gives its reference back on return, which keeps
// later RefCount checks undisturbed. An absent name raises 1044 instead of giving null.
Value* Held(Params* p, const wchar_t* szwName) {
    CPointer<Value> pValue;
    p->GetValue(szwName, &pValue);
    return pValue;  // still held by the container
}

// The cast is unchecked, so the entry must be a ParamsValue. The result is null when that value
// holds no container, as for "none" in Tree.
ZTPAR::Params* Inner(Params* p, const wchar_t* szwName) {
    return static_cast<ZTPAR::ParamsValue*>(Held(p, szwName))->GetValue();
}

using ParParams = ParUp;

// Order goes by character code: B (0x42) comes before a (0x61), a prefix before the longer name,
// and \x00E9 after b (0x62). Both ways of reading back must agree on it.
TEST_F(ParParams, EntriesComeInCodeUnitOrder) {
    CPointer<Params> p = NewParams();
    const wchar_t* inserted[] = {L"abc", L"a", L"B", L"ab", L"\x00E9", L"Z", L"b", L"A"};
    for (const wchar_t* szw : inserted)
        p->AddValue(szw, Int(1));
    const std::vector<std::wstring> expected = {L"A", L"B", L"Z", L"a", L"ab", L"abc", L"b", L"\x00E9"};
    EXPECT_EQ(expected, Names(p));
    EXPECT_EQ(expected, Enumerated(p));
    EXPECT_EQ(8u, p->GetSize());
    EXPECT_TRUE(p->DoesExist(L"B"));
    EXPECT_FALSE(p->DoesExist(L"bb"));

    // An empty container still gives an allocated array, holding just the closing null, and it has
    // to be freed like a full one.
    CPointer<Params> pEmpty = NewParams();
    ZTSTD::HeapStringArray arr;
    pEmpty->GetNames(arr);
    EXPECT_EQ(0, arr.m_nwstr);
    ASSERT_NE(nullptr, arr.m_pwstr);
    EXPECT_EQ(nullptr, arr.m_pwstr[0]);
    ZTSTD_FreeHeapStringArray(arr);
}

TEST_F(ParParams, StoresTheCallersObjectsThemselves) {
    CPointer<Params> p = NewParams();
    CPointer<Value> pValue = Int(1);
    p->AddValue(L"x", pValue);
    EXPECT_EQ(pValue.Get(), Held(p, L"x"));
    // One reference is held by pValue and one by the container.
    EXPECT_EQ(2, RefCount(pValue));
    CPointer<Value> pOut;
    EXPECT_TRUE(p->GetValueNoThrow(L"x", &pOut));
    EXPECT_EQ(pValue.Get(), pOut.Get());
    // Emptied first, so that the null check below shows the failed lookup wrote nothing.
    pOut.Release();
    EXPECT_FALSE(p->GetValueNoThrow(L"y", &pOut));
    EXPECT_EQ(nullptr, pOut.Get());

    CPointer<Value> pNew = Int(2);
    p->ReplaceValue(L"x", pNew);
    // Back to the test's own reference: replacing an entry releases the value that was there.
    // SetValue does the same to pNew below.
    EXPECT_EQ(1, RefCount(pValue));
    p->SetValue(L"x", pValue);
    EXPECT_EQ(1, RefCount(pNew));
    EXPECT_TRUE(p->DeleteValue(L"x", true));
    EXPECT_EQ(1, RefCount(pValue));
    // The flag decides about an absent name: false makes the call return false, true makes it
    // raise 1044.
    EXPECT_FALSE(p->DeleteValue(L"x", false));
    // ReplaceValue adds the entry when the name is absent, where SetValue would raise 1044.
    p->ReplaceValue(L"fresh", pNew);
    EXPECT_EQ(1u, p->GetSize());
    p->Clear();
    EXPECT_EQ(0u, p->GetSize());
    EXPECT_EQ(1, RefCount(pNew));
}

// A refused change, named for the failure message.
struct RefusedChange {
    const char* szWhat;
    std::function<void(Params*)> change;
};

// The error a group of refused changes raises.
struct Refusal {
    const wchar_t* szwModule;
    int nCode;
    const wchar_t* szwMessage;
    std::vector<RefusedChange> changes;
};

// Every refused change raises its error and leaves the container as it was.
TEST_F(ParParams, RefusedChangesLeaveTheContainerUnchanged) {
    // pOther is the value offered by the changes and pFull an out-holder that is already filled.
    // The lambdas capture both by reference, so both must outlive the table.
    CPointer<Value> pOther = Int(9);
    CPointer<Value> pFull = Int(0);
    // Some rows pass two bad arguments and so fix which is checked first: AddValue with both null
    // reports "value" before "name", and GetValue with a null name and a full holder reports
    // "ppValue".
    const Refusal refusals[] = {
        {L"ZTPAR", 1043, L"Parameter with name \"one\" already exists",
         {{"add present", [&](Params* p) { p->AddValue(L"one", pOther); }}}},
        {L"ZTPAR", 1044, L"Parameter with name \"none\" does not exist",
         {{"set absent", [&](Params* p) { p->SetValue(L"none", pOther); }},
          {"delete absent", [&](Params* p) { p->DeleteValue(L"none", true); }},
          {"get absent", [&](Params* p) { CPointer<Value> v; p->GetValue(L"none", &v); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"value\"",
         {{"add null value", [&](Params* p) { p->AddValue(L"new", nullptr); }},
          {"add null value and name", [&](Params* p) { p->AddValue(nullptr, nullptr); }},
          {"replace null value", [&](Params* p) { p->ReplaceValue(L"one", nullptr); }},
          {"set null value", [&](Params* p) { p->SetValue(L"one", nullptr); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"name\"",
         {{"add empty name", [&](Params* p) { p->AddValue(L"", pOther); }},
          {"replace null name", [&](Params* p) { p->ReplaceValue(nullptr, pOther); }},
          {"delete empty name", [&](Params* p) { p->DeleteValue(L"", false); }},
          {"exists empty name", [&](Params* p) { p->DoesExist(L""); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"ppValue\"",
         {{"get into full holder", [&](Params* p) { p->GetValue(nullptr, &pFull); }},
          {"get null out", [&](Params* p) { p->GetValueNoThrow(L"one", nullptr); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"pSrc\"",
         {{"copy null", [&](Params* p) { p->CopyFrom(nullptr); }},
          {"move null", [&](Params* p) { p->MoveFrom(nullptr); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"pParams\"", {{"compare null", [&](Params* p) { p->Compare(nullptr); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"ppParams\"",
         {{"clone null", [&](Params* p) { p->Clone(nullptr); }},
          {"duplicate null", [&](Params* p) { p->Duplicate(nullptr); }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"pCallback\"",
         {{"enumerate null", [&](Params* p) {
               CPointer<ZTPAR::EnumValues> pEnum;
               p->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnum));
               pEnum->Enumerate(nullptr);
           }}}},
        {L"ZTSTD", 1187, L"Bad parameter \"ppObject\"",
         {{"query into full holder",
           [&](Params* p) { p->QueryInterface("ZTPAR::Params", reinterpret_cast<void**>(&pFull)); }}}},
    };
    for (const Refusal& refusal : refusals) {
        for (const RefusedChange& row : refusal.changes) {
            SCOPED_TRACE(row.szWhat);
            // A fresh container for each row keeps one refusal from influencing the next.
            CPointer<Params> p = NewParams();
            CPointer<Value> pOne = Int(1);
            p->AddValue(L"one", pOne);
            p->AddValue(L"two", Str(L"2"));
            CPointer<Params> pBefore;
            // A clone has value objects of its own, so a change to p cannot reach this snapshot.
            p->Clone(&pBefore);

            const Raised r = RaisedBy([&] { row.change(p); });
            EXPECT_EQ(refusal.szwModule, r.wstrModule);
            EXPECT_EQ(refusal.nCode, r.nCode);
            EXPECT_EQ(refusal.szwMessage, r.wstrMessage);
            EXPECT_EQ(0, p->Compare(pBefore));
            // Compare looks at content only; the pointer check also catches "one" being swapped
            // for an equal object.
            EXPECT_EQ(pOne.Get(), Held(p, L"one"));
            // A count of 1 means the refused call kept no reference to the offered value.
            EXPECT_EQ(1, RefCount(pOther));
            // The claim was given back: the container can be changed again.
            p->AddValue(L"three", Int(3));
        }
    }
}

TEST_F(ParParams, QueryAnswersTwoFacesAndHidesTheInternalOne) {
    CPointer<Params> p = NewParams();
    void* pFace = nullptr;
    ASSERT_TRUE(p->QueryInterface("ZTPAR::Params", &pFace));
    EXPECT_EQ(static_cast<Params*>(p), pFace);
    // A raw pointer releases nothing by itself, so each reference a query hands out is returned by
    // hand.
    static_cast<Params*>(pFace)->Release();
    // A query into a filled holder is refused, so the pointer is cleared before it is used again.
    pFace = nullptr;
    ASSERT_TRUE(p->QueryInterface("ZTSTD::ZTBaseQI", &pFace));
    void* pEnum = nullptr;
    ASSERT_TRUE(p->QueryInterface("ZTPAR::EnumValues", &pEnum));
    EXPECT_EQ(pFace, pEnum);
    // p itself plus the two queries. Both gave the same address, so both can be released as
    // EnumValues.
    EXPECT_EQ(3, RefCount(p));
    static_cast<ZTPAR::EnumValues*>(pFace)->Release();
    static_cast<ZTPAR::EnumValues*>(pEnum)->Release();
    pFace = nullptr;
    // An unanswered name returns false without raising, leaves the pointer null and takes no
    // reference.
    EXPECT_FALSE(p->QueryInterface("ZTPAR::ParamsInternal", &pFace));
    EXPECT_EQ(nullptr, pFace);
    EXPECT_FALSE(p->QueryInterface("ZTPAR::Value", &pFace));
    EXPECT_EQ(1, RefCount(p));
}

// The entry count decides before any name: {z, y} against {a, b, c} gives -1 although z sorts
// after a. Then names decide before values, so a=9 is below b=0. Values of different kinds give -2
// for a string against an int.
TEST_F(ParParams, CompareCountsFirstThenNamesThenValues) {
    // Entries are added in the order given; the "equal" row reverses them to show that filling
    // order does not count.
    auto make = [](std::initializer_list<std::pair<const wchar_t*, CPointer<Value>>> entries) {
        CPointer<Params> p = NewParams();
        for (const auto& entry : entries)
            p->AddValue(entry.first, entry.second);
        return p;
    };
    struct Row {
        const char* szWhat;
        CPointer<Params> a, b;
        int32_t nExpected;
    } rows[] = {
        {"fewer entries", make({{L"z", Int(1)}, {L"y", Int(1)}}), make({{L"a", Int(0)}, {L"b", Int(0)}, {L"c", Int(0)}}), -1},
        {"more entries", make({{L"a", Int(0)}}), make({}), 1},
        {"name first", make({{L"a", Int(9)}}), make({{L"b", Int(0)}}), -1},
        {"name later", make({{L"b", Int(0)}}), make({{L"a", Int(9)}}), 1},
        {"value", make({{L"a", Int(1)}, {L"b", Int(5)}}), make({{L"a", Int(1)}, {L"b", Int(6)}}), -1},
        {"kinds", make({{L"a", Str(L"1")}}), make({{L"a", Int(1)}}), -2},
        {"equal", make({{L"a", Str(L"x")}, {L"b", Int(1)}}), make({{L"b", Int(1)}, {L"a", Str(L"x")}}), 0},
        {"both empty", make({}), make({}), 0},
    };
    for (Row& row : rows)
        EXPECT_EQ(row.nExpected, row.a->Compare(row.b)) << row.szWhat;
}

// source: { leaf: int, list: [params], ro: { deep: { x: str } }, none: params-none }
CPointer<Params> Tree(CPointer<Value>& pLeaf, CPointer<Value>& pList) {
    CPointer<Params> pDeep = NewParams();
    pDeep->AddValue(L"x", Str(L"deep"));
    CPointer<Params> pRo = NewParams();
    pRo->AddValue(L"deep", Nested(pDeep));
    // Comes after "deep" is added, since a read-only container refuses additions. The flag also
    // reaches pDeep, while pRoot stays writable.
    pRo->MakeReadOnly();
    pLeaf = Int(42);
    // Builds a one-element array around an empty container, to show which operations look inside
    // arrays.
    pList = [] {
        CPointer<ZTPAR::ArrayValue> pArray;
        CPointer<ZTPAR::ValuesFactory> pFactory;
        ZTPAR_GetValuesFactory(&pFactory);
        pFactory->CreateArrayValue(&pArray);
        pArray->SetSize(1);
        pArray->SetAt(0, Nested(NewParams()));
        return CPointer<Value>(pArray.Detach());
    }();
    CPointer<Params> pRoot = NewParams();
    pRoot->AddValue(L"leaf", pLeaf);
    pRoot->AddValue(L"list", pList);
    pRoot->AddValue(L"ro", Nested(pRo));
    // A value of the container type that holds no container, which differs from holding an empty
    // one.
    pRoot->AddValue(L"none", Nested(nullptr));
    return pRoot;
}

TEST_F(ParParams, CloneCopiesEverythingDuplicateOnlyTheContainers) {
    CPointer<Value> pLeaf, pList;
    CPointer<Params> pRoot = Tree(pLeaf, pList);

    CPointer<Params> pClone;
    pRoot->Clone(&pClone);
    // Compared before the additions below make the two differ. The read-only flag plays no part in
    // the result, as "ro" has it only in the source.
    EXPECT_EQ(0, pClone->Compare(pRoot));
    EXPECT_NE(pLeaf.Get(), Held(pClone, L"leaf"));
    EXPECT_NE(pList.Get(), Held(pClone, L"list"));
    EXPECT_NE(Inner(pRoot, L"ro"), Inner(pClone, L"ro"));
    // A missing container stays missing and is not turned into an empty one.
    EXPECT_EQ(nullptr, Inner(pClone, L"none"));
    // Writable at every level although the source's nested ones are not.
    pClone->AddValue(L"new", Int(1));
    Inner(pClone, L"ro")->AddValue(L"new", Int(1));
    Inner(Inner(pClone, L"ro"), L"deep")->AddValue(L"new", Int(1));

    CPointer<Params> pDup;
    // Makes new containers at each nested level but shares the other values, so "leaf" and even
    // "x", two levels down, are the same objects as in the source.
    pRoot->Duplicate(&pDup);
    EXPECT_EQ(0, pDup->Compare(pRoot));
    EXPECT_EQ(pLeaf.Get(), Held(pDup, L"leaf"));
    EXPECT_EQ(pList.Get(), Held(pDup, L"list"));  // arrays are shared, not walked
    // The value around a nested container is new as well; sharing it would leave both trees with
    // one inner container.
    EXPECT_NE(Held(pRoot, L"ro"), Held(pDup, L"ro"));
    Params* pDupDeep = Inner(Inner(pDup, L"ro"), L"deep");
    Params* pSrcDeep = Inner(Inner(pRoot, L"ro"), L"deep");
    EXPECT_NE(pSrcDeep, pDupDeep);
    EXPECT_EQ(Held(pSrcDeep, L"x"), Held(pDupDeep, L"x"));
    EXPECT_EQ(nullptr, Inner(pDup, L"none"));
    EXPECT_EQ(ZTPAR::PARAMS_T, Held(pDup, L"none")->GetType());
    Inner(pDup, L"ro")->AddValue(L"new", Int(1));
    pDupDeep->AddValue(L"new", Int(1));
    // Still just "x": the entry added to the duplicate's "deep" did not reach the source.
    EXPECT_EQ(1u, pSrcDeep->GetSize());
}

TEST_F(ParParams, CopyClonesMoveSharesAndEmptiesTheSource) {
    CPointer<Value> pA = Int(1), pB = Str(L"b"), pOld = Int(0);
    CPointer<Params> pSrc = NewParams();
    pSrc->AddValue(L"a", pA);
    pSrc->AddValue(L"b", pB);

    CPointer<Params> pCopy = NewParams();
    pCopy->AddValue(L"a", pOld);
    pCopy->AddValue(L"keep", Int(5));
    // "a" is overwritten, "b" is added and "keep" stays, which makes three entries. The values
    // arrive as clones, and pOld is released.
    pCopy->CopyFrom(pSrc);
    EXPECT_EQ(3u, pCopy->GetSize());
    EXPECT_EQ(1, RefCount(pOld));
    EXPECT_NE(pA.Get(), Held(pCopy, L"a"));
    EXPECT_EQ(0, pA->Compare(Held(pCopy, L"a")));
    EXPECT_EQ(2u, pSrc->GetSize());
    pCopy->CopyFrom(pCopy);  // its own values by clones of themselves
    EXPECT_EQ(3u, pCopy->GetSize());

    CPointer<Params> pMoved = NewParams();
    pMoved->AddValue(L"a", pOld);
    // Moves the value objects themselves: "a" is replaced by pA's object and the source ends up
    // empty. pA then counts 2, for the test and pMoved, because the source gave up its reference.
    pMoved->MoveFrom(pSrc);
    EXPECT_EQ(0u, pSrc->GetSize());
    EXPECT_EQ(2u, pMoved->GetSize());
    EXPECT_EQ(pA.Get(), Held(pMoved, L"a"));
    EXPECT_EQ(pB.Get(), Held(pMoved, L"b"));
    EXPECT_EQ(2, RefCount(pA));
    EXPECT_EQ(1, RefCount(pOld));
}

TEST_F(ParParams, ReadOnlyReachesNestedContainersButNotArraysAndValuesStayChangeable) {
    CPointer<Value> pLeaf, pList;
    CPointer<Params> pRoot = Tree(pLeaf, pList);
    pRoot->MakeReadOnly();  // again on "ro": the flag only goes one way
    // Reading goes on as before.
    EXPECT_EQ(4u, pRoot->GetSize());
    EXPECT_EQ(4u, Names(pRoot).size());
    CPointer<Params> pClone;
    pRoot->Clone(&pClone);
    // The values themselves keep their setters.
    static_cast<ZTPAR::IntValue*>(pLeaf.Get())->SetValue(43);
    // Read through the container to show that it holds the very object just changed.
    EXPECT_EQ(43, static_cast<ZTPAR::IntValue*>(Held(pRoot, L"leaf"))->GetValue());
    // Containers inside arrays stay writable.
    Value* pInArray = static_cast<ZTPAR::ArrayValue*>(pList.Get())->GetAt(0);
    // The flag does not go through arrays, so this addition succeeds although the array sits in a
    // read-only container.
    static_cast<ZTPAR::ParamsValue*>(pInArray)->GetValue()->AddValue(L"w", Int(1));
    // A read-only source can be copied from.
    CPointer<Params> pTarget = NewParams();
    // Runs after the leaf became 43, so the copy must carry the changed value to compare equal.
    pTarget->CopyFrom(pRoot);
    EXPECT_EQ(0, pTarget->Compare(pRoot));
}

// "Name" and "name" are two entries, and each keeps its own value: the second add neither fails
// nor overwrites the first.
TEST_F(ParParams, NamesAreCaseSensitive) {
    CPointer<Params> p = NewParams();
    p->AddValue(L"Name", Int(1));
    p->AddValue(L"name", Int(2));
    EXPECT_EQ(2u, p->GetSize());
    EXPECT_FALSE(p->DoesExist(L"NAME"));
    EXPECT_EQ(2, static_cast<ZTPAR::IntValue*>(Held(p, L"name"))->GetValue());
}

}  // namespace
