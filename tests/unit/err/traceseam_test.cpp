/*
 * Sends typed arguments through ZTSTDTRC::Trace and reads back what arrived. A TraceCapture, made
 * with a level before the first Trace call, records the calls that pass that level; the tests then
 * compare the recorded kinds, numbers, texts, module and level.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "std/trc/trace.h"
#include "support/trace_capture.h"

namespace {

enum class Small : unsigned char { A = 3 };
enum Plain { P = -2 };

TEST(TraceSeam, KindCodesOfArgumentTypes) {
    TraceCapture capture(4);
    const char szNarrow[] = "n";
    int nLocal = 0;
    ZTSTDTRC::Trace(4, L"SEAM", L"f", -1, 2u, 3L, 4UL, int64_t(5), uint64_t(6), static_cast<unsigned char>(7), 8.5,
                    'c', L'w', szNarrow, "lit", L"wide", static_cast<const void*>(&nLocal), &nLocal, nullptr, Small::A,
                    P, true, short(9), size_t(10));
    ASSERT_EQ(1u, capture.m_vecCalls.size());
    const CapturedTrace& t = capture.m_vecCalls[0];
    // One kind per argument, in call order. Enums go by their underlying type: Small::A gives 5
    // like an unsigned char, P gives 1 like an int. The last 2 needs a 32-bit size_t, since
    // uint64_t gives 4.
    const std::vector<int> kinds = {1, 2, 1, 2, 4, 4, 5, 6, 7, 8, 9, 9, 10, 11, 11, 11, 5, 1, 1, 1, 2};
    EXPECT_EQ(kinds, t.vecKinds);
    // The number slot is unsigned, so -1 arrives sign-extended to 64 bits.
    EXPECT_EQ(static_cast<unsigned long long>(-1), t.vecNumbers[0]);
    EXPECT_EQ(5u, t.vecNumbers[4]);
    EXPECT_EQ(L"n", t.vecTexts[10]);
    EXPECT_EQ(L"wide", t.vecTexts[12]);
    EXPECT_EQ(10u, t.vecNumbers[20]);
    EXPECT_EQ(L"SEAM", t.wstrModule);
    EXPECT_EQ(4, t.nLevel);
}

TEST(TraceSeam, LevelDecidesAndNoArgumentsWork) {
    TraceCapture capture(3);
    ZTSTDTRC::Trace(4, L"SEAM", L"too detailed");
    ZTSTDTRC::Trace(3, L"SEAM", L"just right");
    ZTSTDTRC::Trace_hs_ls(1, L"SEAM", L"%hs %ls", "a", L"b");
    ASSERT_EQ(2u, capture.m_vecCalls.size());
    EXPECT_EQ(L"just right", capture.m_vecCalls[0].wstrFormat);
    EXPECT_TRUE(capture.m_vecCalls[0].vecKinds.empty());
    EXPECT_EQ(L"b", capture.m_vecCalls[1].vecTexts[1]);
    EXPECT_TRUE(ZTSTDTRC::IsTraceOn(3, L"SEAM"));
    EXPECT_FALSE(ZTSTDTRC::IsTraceOn(4, L"SEAM"));

    // Level 0 silences even level 1, so the count stays at 2.
    ZTSTD_GetProcessTracer()->SetLevelInForce(0);  // level 0: no trace
    ZTSTDTRC::Trace(1, L"SEAM", L"off");
    EXPECT_EQ(2u, capture.m_vecCalls.size());
}

}  // namespace
