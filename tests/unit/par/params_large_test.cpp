// Containers far larger than the usual few entries, filled in any order: the
// entries stay in code-unit order and every one stays reachable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/memory/ztheapstring.h"
#include "unit/par/par_fixture.h"

namespace {

using ZTSTD::CPointer;
using ZTPAR::Params;
using ZTPAR::Value;

constexpr int kEntries = 3000;

std::wstring NameOf(int i) { return L"entry." + std::to_wstring(100000 + i * 2); }

std::vector<std::wstring> Names(Params* p) {
    ZTSTD::HeapStringArray arr;
    p->GetNames(arr);
    std::vector<std::wstring> names(arr.m_pwstr, arr.m_pwstr + arr.m_nwstr);
    ZTSTD_FreeHeapStringArray(arr);
    return names;
}

int32_t ValueOf(Params* p, const std::wstring& wstrName) {
    CPointer<Value> pValue;
    if (!p->GetValueNoThrow(wstrName.c_str(), &pValue))
        return -1;
    return static_cast<ZTPAR::IntValue*>(pValue.Get())->GetValue();
}

// The container holds exactly the entries i of `present`, value i, in order.
void ExpectHolds(Params* p, const std::vector<bool>& present, const char* szWhat) {
    SCOPED_TRACE(szWhat);
    std::vector<std::wstring> names;
    for (int i = 0; i < kEntries; ++i) {
        if (present[i])
            names.push_back(NameOf(i));
    }
    EXPECT_EQ(names, Names(p));
    EXPECT_EQ(names.size(), p->GetSize());
    int nWrong = 0;
    for (int i = 0; i < kEntries; ++i) {
        nWrong += ValueOf(p, NameOf(i)) != (present[i] ? i : -1);
        // Names between, before and after the stored ones are absent.
        const std::wstring wstrBetween = NameOf(i) + L"x";
        nWrong += p->DoesExist(wstrBetween.c_str());
    }
    nWrong += p->DoesExist(L"entry.0") + p->DoesExist(L"entry.9") + p->DoesExist(L"f");
    EXPECT_EQ(0, nWrong);
}

using ParLarge = ParUp;

TEST_F(ParLarge, AnyFillingOrderKeepsOrderAndFindsEveryEntry) {
    struct Row {
        const char* szOrder;
        int (*index)(int);
    } rows[] = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return kEntries - 1 - i; }},
        // 7 is prime to the count: every index once, scattered.
        {"scattered", [](int i) { return static_cast<int>((i * 7LL + 3) % kEntries); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szOrder);
        CPointer<Params> p = NewParams();
        for (int i = 0; i < kEntries; ++i) {
            const int n = row.index(i);
            p->AddValue(NameOf(n).c_str(), Int(n));
        }
        std::vector<bool> present(kEntries, true);
        ExpectHolds(p, present, "filled");

        // A present name is refused wherever it sits.
        for (int i : {0, kEntries / 2, kEntries - 1})
            EXPECT_EQ(1043, RaisedBy([&] { p->AddValue(NameOf(i).c_str(), Int(0)); }).nCode);

        CPointer<Params> pClone;
        p->Clone(&pClone);
        EXPECT_EQ(0, pClone->Compare(p));

        // Thin out whole stretches, then put some back.
        for (int i = 0; i < kEntries; ++i) {
            if (i % 3 != 0 || (i > 1000 && i < 2200)) {
                EXPECT_TRUE(p->DeleteValue(NameOf(i).c_str(), true));
                present[i] = false;
            }
        }
        ExpectHolds(p, present, "thinned");
        for (int i = 1500; i < 1600; ++i) {
            p->ReplaceValue(NameOf(i).c_str(), Int(i));
            present[i] = true;
        }
        ExpectHolds(p, present, "refilled");
        EXPECT_NE(0, pClone->Compare(p));

        CPointer<Params> pCopy = NewParams();
        pCopy->CopyFrom(p);
        EXPECT_EQ(0, pCopy->Compare(p));
        pClone->MoveFrom(pCopy);
        EXPECT_EQ(0u, pCopy->GetSize());
        ExpectHolds(pClone, std::vector<bool>(kEntries, true), "moved over the clone");
        pClone->Clear();
        EXPECT_EQ(0u, pClone->GetSize());
        EXPECT_FALSE(pClone->DoesExist(NameOf(0).c_str()));
    }
}

}  // namespace
