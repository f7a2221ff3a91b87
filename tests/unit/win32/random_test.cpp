#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "std/win32/ztrandom.h"
#include "support/child_run.h"
#include "support/error_check.h"

TEST(Random32, SeededSequenceIsTheStandardMt19937One) {
    ZTSTD_SeedRandomGenerator(5489u);
    EXPECT_EQ(3499211612u, ZTSTD_Random32());
    for (int i = 2; i < 10000; ++i)
        ZTSTD_Random32();
    EXPECT_EQ(4123659995u, ZTSTD_Random32());
}

TEST(RandomInRange, ScalesTheDrawOverTheFullSpan) {
    // With seed 5489 the first draw is 3499211612 = 0.8147... of 2^32.
    struct Row {
        int a, b, nExpected;
    } rows[] = {
        {0, 9, 8},
        {5, 5, 5},
        {-10, 10, 7},                          // -10 + floor(21 * 0.8147)
        {INT_MIN, INT_MAX, 1351727964},         // INT_MIN + the draw itself
        {INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, -1, INT_MIN + 1749605806},    // half the span: draw / 2
        {0, INT_MAX, 1749605806},
    };
    for (const Row& row : rows) {
        ZTSTD_SeedRandomGenerator(5489u);
        EXPECT_EQ(row.nExpected, ZTSTD_RandomInRange(row.a, row.b)) << row.a << ".." << row.b;
    }
}

TEST(RandomInRange, StaysInsideItsBounds) {
    ZTSTD_SeedRandomGenerator(12345u);
    struct Row {
        int a, b;
    } rows[] = {{50, 100}, {-3, 3}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 1}};
    for (const Row& row : rows) {
        bool bSawLow = false, bSawHigh = false;
        for (int i = 0; i < 2000; ++i) {
            const int n = ZTSTD_RandomInRange(row.a, row.b);
            ASSERT_GE(n, row.a);
            ASSERT_LE(n, row.b);
            const int64_t nMid = row.a + (static_cast<int64_t>(row.b) - row.a) / 2;
            bSawLow |= n <= nMid;
            bSawHigh |= n > nMid;
        }
        // Both halves of the range come up (a 32-bit span would pin the
        // full range to its lower bound).
        EXPECT_TRUE(bSawLow && bSawHigh) << row.a << ".." << row.b;
    }
}

TEST(RandomInRange, ReversedBoundsAreAnAssertion) {
    struct Row {
        int a, b;
    } rows[] = {{1, 0}, {INT_MAX, INT_MIN}, {0, -1}};
    for (const Row& row : rows) {
        const testsupport::RaisedError error = testsupport::CatchError([&] { ZTSTD_RandomInRange(row.a, row.b); });
        EXPECT_TRUE(error.bRaised);
        EXPECT_EQ(L"ZTSTD", error.wstrModule);
        EXPECT_EQ(1198, error.nCode);
    }
}

// In a child: the framework start-up changes process-wide state that the
// other tests of this program should not see.
TEST(Random32, FrameworkStartSeedsTheGenerator) {
    const testsupport::ChildResult result =
        testsupport::RunChild(testsupport::OwnFolder() + L"procfacts_child.exe", L"seeded");
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(1u, result.vecLines.size());
    EXPECT_NE(L"draw=3499211612", result.vecLines[0]) << "the start-up left the generator at its default seed";
    EXPECT_EQ(L"draw=", result.vecLines[0].substr(0, 5));
}
