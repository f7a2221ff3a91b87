/*
 * Checks the counted strings, the holders that share them and the pool object that exists while
 * the framework is up. A request for a string makes a new one each time, so sharing comes only
 * from assigning one holder to another, which raises the count. A holder may also borrow a
 * caller's text, which is copied once it is assigned into another holder. The last test runs
 * without the fixture because it needs the framework down at both ends.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "std/strpool/ztstrpool.h"
#include "support/single_trace_call.h"
#include "support/trace_capture.h"
#include "support/framework_up.h"
#include "support/error_check.h"

namespace {

using ZTPAR_STRPOOL::CountedString;
using ZTPAR_STRPOOL::PooledString;
using ZTPAR_STRPOOL::StringsPool;

using StringPool = FrameworkUp;

TEST_F(StringPool, EveryRequestIsANewStringWithCountOne) {
    CountedString* p1 = StringsPool::AddString(L"name");
    CountedString* p2 = StringsPool::AddString(L"name");
    EXPECT_NE(p1, p2);
    EXPECT_EQ(1, p1->nRefCount);
    EXPECT_EQ(1, p2->nRefCount);
    EXPECT_EQ(4, p1->nLength);
    EXPECT_STREQ(L"name", ZTPAR_STRPOOL::TextOf(p1));
    // The characters follow directly after an 8-byte header.
    EXPECT_EQ(reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(p1) + 8), ZTPAR_STRPOOL::TextOf(p1));

    CountedString* pNull = StringsPool::AddString(nullptr);
    EXPECT_EQ(1, pNull->nRefCount);
    // Length -1 keeps a null text apart from an empty one, whose length is 0.
    EXPECT_EQ(-1, pNull->nLength);
    EXPECT_EQ(nullptr, ZTPAR_STRPOOL::TextOf(pNull));

    ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    ASSERT_TRUE(pPool);
    // Three strings are alive here, and still the pool counts none.
    EXPECT_EQ(0u, pPool->GetPooledCount());  // nothing is interned
    EXPECT_EQ(0u, pPool->GetPooledBytes());
    pPool->ReleaseString(p1);
    pPool->ReleaseString(p2);
    pPool->ReleaseString(pNull);
}

TEST_F(StringPool, HoldersShareByAssignmentAndFreeOnce) {
    PooledString first = PooledString::Make(L"value");
    CountedString* p = first.GetCounted();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, p->nRefCount);
    {
        PooledString second;
        second.Assign(first);
        EXPECT_EQ(p, second.GetCounted());
        EXPECT_EQ(2, p->nRefCount);
        PooledString third = second;
        EXPECT_EQ(3, p->nRefCount);
        // Releasing the old string before taking the new one would be dangerous here if this were
        // the last holder; the count must come out unchanged.
        third = third;  // self-assignment keeps the count
        EXPECT_EQ(3, p->nRefCount);
    }
    EXPECT_EQ(1, p->nRefCount);
    EXPECT_STREQ(L"value", first.GetText());

    // A borrowed text is not pooled until it is assigned into a holder.
    const wchar_t szwCaller[] = L"caller";
    // The holder keeps only the caller's pointer, so that text must outlive it.
    PooledString key = PooledString::Borrow(szwCaller);
    EXPECT_EQ(nullptr, key.GetCounted());
    EXPECT_EQ(szwCaller, key.GetText());
    PooledString stored;
    stored.Assign(key);
    ASSERT_NE(nullptr, stored.GetCounted());
    EXPECT_NE(szwCaller, stored.GetText());
    EXPECT_STREQ(L"caller", stored.GetText());
    EXPECT_EQ(1, stored.GetCounted()->nRefCount);

    PooledString fromNull;
    // Through a holder null becomes a real string of length 0, unlike the direct request above,
    // which keeps -1.
    fromNull.Assign(PooledString::Borrow(nullptr));  // a null text counts as empty
    ASSERT_NE(nullptr, fromNull.GetCounted());
    EXPECT_EQ(0, fromNull.GetCounted()->nLength);
    EXPECT_STREQ(L"", PooledString().GetText());

    stored.Assign(first);  // replaces and releases what it had
    // The two references are those of first and stored; the string "caller" has been given up.
    EXPECT_EQ(2, p->nRefCount);
}

TEST_F(StringPool, CreationTracesItsLimits) {
    // The capture must be in place before the pool is made, because the line is traced during
    // creation.
    TraceCapture capture(4);
    ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::CreateStringsPool();
    ASSERT_NO_FATAL_FAILURE(ExpectSingleTraceCall(capture, L"%hs: Threshold=%u, MaxSize=%u bytes, bucket_count=%u",
                                                  4, L"ZTPARSTR", L"ZTPAR_STRPOOL::StringsPool::ResizeHashIfNeededNoCS",
                                                  {174762, 10485760, 8}));

    // The threshold is the maximum size divided by 60, rounded down, but at least 10000: 599999 /
    // 60 gives 9999 and is raised, 1200000 / 60 gives 20000, and 0xA00000, which is 10485760,
    // gives 174762.
    const struct {
        size_t nMaxSize;
        size_t nThreshold;
    } rows[] = {{0, 10000}, {599999, 10000}, {600000, 10000}, {1200000, 20000}, {0xA00000, 174762}};
    for (const auto& row : rows) {
        pPool->ResizeHashIfNeededNoCS(row.nMaxSize);
        EXPECT_EQ(row.nMaxSize, pPool->GetMaxSize());
        EXPECT_EQ(row.nThreshold, pPool->GetThreshold()) << row.nMaxSize;
    }
}

TEST(StringPoolLife, ProcessPoolLivesWithTheFramework) {
    // Before the first start there is no pool, and asking for it gives an empty holder, not an
    // error.
    EXPECT_FALSE(ZTPAR_STRPOOL::GetProcessPool());
    ZTSTD_Initialize();
    EXPECT_TRUE(ZTPAR_STRPOOL::GetProcessPool());
    ZTSTD_Deinitialize();
    EXPECT_FALSE(ZTPAR_STRPOOL::GetProcessPool());
    // Without the shared heap there is no room for a string.
    EXPECT_EQ(1183, testsupport::CatchError([] { StringsPool::AddString(L"x"); }).nCode);
}

}  // namespace
