/*
 * Exercises an owning handle holder whose way of closing comes from a policy type. Two tests use a
 * counting policy on made-up pointers, so the number of closes and the last error can be checked
 * exactly, and a third closes real event and stdio handles. The count and the failure switch are
 * static and shared by every holder of that policy, so they are zeroed before each fixture test
 * and again for each table row.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "std/base/ztunique.h"

namespace {

// A close policy that counts its calls and can be told to fail, setting a
// last error of its own as a real failing close does.
struct CountingTraits : ZTSTD::NullInvalid<void*> {
    static inline int s_nCloses = 0;
    static inline bool s_bFail = false;
    static bool Close(void*) {
        ++s_nCloses;
        // Overwrites the last error even when the close succeeds, so a holder that does not put
        // the caller's value back fails the 1234 check in every row.
        SetLastError(ERROR_INVALID_HANDLE);
        return !s_bFail;
    }
};
using Counting = ZTSTD::Unique<CountingTraits>;

// The pointers are only compared, never dereferenced, so small numbers will do.
void* Fake(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

class UniqueTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingTraits::s_nCloses = 0;
        CountingTraits::s_bFail = false;
    }
};

TEST_F(UniqueTest, EveryWayOfClosingKeepsTheLastError) {
    struct Case {
        const char* szName;
        bool bFail;
        void (*close)(Counting&);
    } cases[] = {
        {"destructor", false, [](Counting& h) { Counting gone(std::move(h)); }},
        {"Reset", false, [](Counting& h) { h.Reset(); }},
        {"Reset to another", false, [](Counting& h) { h.Reset(Fake(2)); }},
        {"Close", false, [](Counting& h) { EXPECT_TRUE(h.Close()); }},
        {"failing Close", true, [](Counting& h) { EXPECT_FALSE(h.Close()); }},
        {"Out", false, [](Counting& h) { h.Out(); }},
        {"move assignment", false, [](Counting& h) { h = Counting(Fake(3)); }},
    };
    for (const Case& c : cases) {
        CountingTraits::s_nCloses = 0;
        CountingTraits::s_bFail = c.bFail;
        {
            Counting h(Fake(1));
            SetLastError(1234);
            c.close(h);
            EXPECT_EQ(1234u, GetLastError()) << c.szName;
            EXPECT_EQ(1, CountingTraits::s_nCloses) << c.szName;
            // After "Reset to another" h holds Fake(2), and after "move assignment" Fake(3).
            // Without the release the destructor would raise the count to 2 and fail the check
            // after the block.
            h.Release();  // whatever it holds now is not closed again
        }
        EXPECT_EQ(1, CountingTraits::s_nCloses) << c.szName;
    }
}

TEST_F(UniqueTest, EmptyHoldersCloseNothingAndReleaseGivesUpOwnership) {
    {
        Counting empty;
        EXPECT_FALSE(empty);
        EXPECT_TRUE(empty.Close());
        Counting moved(Fake(1));
        // The move empties its source and Release empties target, so all three holders end the
        // block with nothing to close and the count stays 0.
        Counting target(std::move(moved));
        EXPECT_FALSE(moved);
        EXPECT_TRUE(target);
        EXPECT_EQ(Fake(1), target.Release());
        EXPECT_FALSE(target);
    }
    EXPECT_EQ(0, CountingTraits::s_nCloses);
}

TEST(UniqueHandles, RealKindsCloseWhatTheyHold) {
    HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, hEvent);
    HANDLE hDuplicate = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), hEvent, GetCurrentProcess(), &hDuplicate, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    {
        ZTSTD::UniqueHandle event(hEvent);
        EXPECT_TRUE(event);
    }
    // The duplicate still names the event; the closed original names nothing.
    EXPECT_TRUE(SetEvent(hDuplicate));
    ZTSTD::UniqueHandle duplicate(hDuplicate);
    EXPECT_TRUE(duplicate.Close());

    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so this kind of holder has to
    // count that value as empty.
    ZTSTD::UniqueFileHandle noFile(CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(noFile);

    wchar_t szwFolder[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, szwFolder));
    const std::wstring wstrPath = std::wstring(szwFolder) + L"ztunique_test.txt";
    {
        ZTSTD::UniqueStdio file(_wfopen(wstrPath.c_str(), L"w"));
        ASSERT_TRUE(file);
        std::fputs("x", file.Get());
        // Closed before the delete below, because the C runtime opens files without delete sharing
        // and DeleteFileW would fail on an open one.
        EXPECT_TRUE(file.Close());
    }
    EXPECT_TRUE(DeleteFileW(wstrPath.c_str()));
}

}  // namespace
