/*
 * Pins down the conversion of a UTC breakdown to seconds since 1970, and the helpers that deal in
 * seconds with milliseconds. The conversion writes the normalised fields back through its pointer,
 * so the tests check the struct as well as the returned number.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "std/base/zttime.h"

namespace {

// Takes the calendar month and the full year and shifts them to the bases of struct tm. Nothing is
// range-checked, so month 14 becomes tm_mon 13 and month 0 becomes -1, which the normalising test
// relies on.
struct tm Utc(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    return {.tm_sec = nSec, .tm_min = nMin, .tm_hour = nHour,
            .tm_mday = nDay, .tm_mon = nMonth - 1, .tm_year = nYear - 1900};
}

TEST(MkGmTime, BoundsOfTheThirtyTwoBitRange) {
    struct tm t = Utc(1970, 1, 1, 0, 0, 0);
    EXPECT_EQ(0, ZTSTD_MkGmTime(&t));
    t = Utc(2038, 1, 19, 3, 14, 7);
    EXPECT_EQ(2147483647, ZTSTD_MkGmTime(&t));
    t = Utc(2038, 1, 19, 3, 14, 8);
    // Cleared so that EINVAL below can only come from this call, which is one second past the
    // largest 32-bit value.
    errno = 0;
    EXPECT_EQ(-1, ZTSTD_MkGmTime(&t));
    EXPECT_EQ(EINVAL, errno);
    t = Utc(1969, 12, 31, 23, 59, 59);
    EXPECT_EQ(-1, ZTSTD_MkGmTime(&t));
    t = Utc(2040, 1, 1, 0, 0, 0);
    EXPECT_EQ(-1, ZTSTD_MkGmTime(&t));
    EXPECT_EQ(-1, ZTSTD_MkGmTime(nullptr));
}

TEST(MkGmTime, NormalisesTheBreakdown) {
    struct tm t = Utc(2000, 14, 1, 0, 0, 0);  // month field 13
    // Month field 13 of 2000 is February 2001: 978307200 for 1 January 2001 plus 31 days of 86400
    // seconds.
    EXPECT_EQ(980985600, ZTSTD_MkGmTime(&t));
    EXPECT_EQ(101, t.tm_year);
    EXPECT_EQ(1, t.tm_mon);
    EXPECT_EQ(1, t.tm_mday);
    EXPECT_EQ(4, t.tm_wday);  // Thursday
    EXPECT_EQ(31, t.tm_yday);

    t = Utc(2024, 2, 29, 12, 0, 0);  // leap day
    EXPECT_EQ(1709208000, ZTSTD_MkGmTime(&t));
    // tm_yday counts from zero: 31 days of January plus 28 of February come before the 29th.
    EXPECT_EQ(59, t.tm_yday);

    t = Utc(2023, 12, 31, 23, 59, 60);  // seconds carry into the new year
    EXPECT_EQ(1704067200, ZTSTD_MkGmTime(&t));
    EXPECT_EQ(124, t.tm_year);
    EXPECT_EQ(0, t.tm_mon);
    EXPECT_EQ(1, t.tm_mday);
    EXPECT_EQ(0, t.tm_hour);

    t = Utc(2001, 0, 1, 0, 0, 0);  // month field -1 folds back a year
    EXPECT_EQ(975628800, ZTSTD_MkGmTime(&t));
    EXPECT_EQ(100, t.tm_year);
    EXPECT_EQ(11, t.tm_mon);
}

TEST(UnixTime, MatchesTheSystemClockWithMilliseconds) {
    int64_t nSeconds = 0;
    // Starts outside the valid range, so the last check fails if the call leaves it untouched.
    uint32_t nMs = 1000;
    ZTSTD_GetUnixTimeMs(nSeconds, nMs);
    const int64_t nNow = static_cast<int64_t>(time(nullptr));
    // The two clock reads may fall on either side of a full second, hence the tolerance of one.
    EXPECT_LE(nSeconds - nNow, 1);
    EXPECT_GE(nSeconds - nNow, -1);
    EXPECT_LT(nMs, 1000u);
}

TEST(UnixTime, LocalBreakdownPastTheThirtyTwoBitLimit) {
    // 2040-06-01 12:00:00.250 UTC keeps its seconds and milliseconds.
    SYSTEMTIME st{};
    ZTSTD::UnixTimeToLocal(2222164800LL, 250, st);
    // Noon UTC on the first falls in June 2040 for offsets from -12 to +14 hours, so year and
    // month hold in any such zone; day and hour are not compared.
    EXPECT_EQ(2040, st.wYear);
    EXPECT_EQ(6, st.wMonth);
    EXPECT_EQ(250, st.wMilliseconds);
}

}  // namespace
