/*
 * Checks the 64-bit tick count, first as built from a scripted 32-bit counter and then against the
 * live system counter.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "std/hstd/ztinit.h"
#include "std/time/zttickcount.h"

namespace {

// The values fall twice, from 0xFFFFFFF0 to 0x10 and from 0x20 to 0x05. Each fall counts as a wrap
// and adds 0x100000000 to the results that follow.
const unsigned long kSequence[] = {0xFFFFFF00ul, 0xFFFFFFF0ul, 0x10ul, 0x20ul, 0x05ul};
size_t g_nNext = 0;
unsigned long __stdcall FakeTickCount() { return kSequence[g_nNext++]; }

TEST(TickCount, OldImplementationGrowsAcrossTheWrap) {
    ZTSTD::TickCountOldWinImpl ticks(FakeTickCount);
    // Set after the construction, so the first checked call reads the first entry even if the
    // constructor took one.
    g_nNext = 0;
    EXPECT_EQ(0xFFFFFF00ull, ticks.GetTickCount64());
    EXPECT_EQ(0xFFFFFFF0ull, ticks.GetTickCount64());
    EXPECT_EQ(0x100000010ull, ticks.GetTickCount64());
    EXPECT_EQ(0x100000020ull, ticks.GetTickCount64());
    EXPECT_EQ(0x200000005ull, ticks.GetTickCount64());
}

TEST(TickCount, ProcessSourceFollowsTheSystemCounter) {
    ZTSTD_Initialize();
    // Read before the system counter, so the unsigned difference below cannot go under zero.
    const uint64_t n64 = ZTSTD_GetTickCount64();
    const uint64_t nSystem = GetTickCount64();
    EXPECT_LE(nSystem - n64, 1000u);
    EXPECT_LE(static_cast<uint32_t>(GetTickCount() - ZTSTD_GetTickCount32()), 1000u);
    ZTSTD_Deinitialize();
    EXPECT_LE(GetTickCount64() - ZTSTD_GetTickCount64(), 1000u);  // the system counter again
}

}  // namespace
