/*
 * Converts between Windows file time, Unix seconds and broken-down calendar time. The current time
 * is read as 100-ns units since 1601 and moved to the 1970 epoch; the way to local time adds the
 * same offset back. ZTSTD_MkGmTime turns UTC fields into seconds and, on success, writes the
 * normalised fields back to the caller's struct.
 */
#include "std/base/zttime.h"

#include <cerrno>
#include <climits>

namespace {

// 1601-01-01 to 1970-01-01 in 100-ns units.
constexpr uint64_t kEpochDelta = 0x019DB1DED53E8000ULL;

constexpr int kDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Divisibility by 4 is enough for the years accepted here: 2000 is a leap year and 2100 lies
// beyond the range.
bool IsLeap(int64_t nYear1900) { return (nYear1900 + 1900) % 4 == 0; }

// Adds with a check against the 32-bit range.
bool Add32(int64_t& nValue, int64_t nAdd) {
    nValue += nAdd;
    return nValue >= INT_MIN && nValue <= INT_MAX;
}

bool Mul32(int64_t& nValue, int64_t nFactor) {
    nValue *= nFactor;
    return nValue >= INT_MIN && nValue <= INT_MAX;
}

void BreakDownUtc(int64_t nSeconds, struct tm& out) {
    int64_t nDays = nSeconds / 86400;
    int64_t nRest = nSeconds % 86400;
    out.tm_hour = static_cast<int>(nRest / 3600);
    out.tm_min = static_cast<int>(nRest % 3600 / 60);
    out.tm_sec = static_cast<int>(nRest % 60);
    out.tm_wday = static_cast<int>((nDays + 4) % 7);  // 1970-01-01 was a Thursday
    int64_t nYear = 70;
    for (;;) {
        const int64_t nYearDays = IsLeap(nYear) ? 366 : 365;
        if (nDays < nYearDays)
            break;
        nDays -= nYearDays;
        ++nYear;
    }
    out.tm_year = static_cast<int>(nYear);
    out.tm_yday = static_cast<int>(nDays);
    // Walks back from December to the month that starts on or before the day. Day 59 of 1972,
    // counted from 0, stops at February, as March starts at 60, and gives the 29th.
    int nMonth = 11;
    while (nMonth > 0 && nDays < kDaysBeforeMonth[nMonth] + (nMonth > 1 && IsLeap(nYear) ? 1 : 0))
        --nMonth;
    out.tm_mon = nMonth;
    out.tm_mday = static_cast<int>(nDays - kDaysBeforeMonth[nMonth] - (nMonth > 1 && IsLeap(nYear) ? 1 : 0)) + 1;
    out.tm_isdst = 0;
}

}  // namespace

void ZTSTD_GetUnixTimeMs(int64_t& nSeconds, uint32_t& nMilliseconds) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t n100ns = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const uint64_t nMs = (n100ns - kEpochDelta) / 10000;
    nSeconds = static_cast<int64_t>(nMs / 1000);
    nMilliseconds = static_cast<uint32_t>(nMs % 1000);
}

int64_t ZTSTD_MkGmTime(struct tm* ptm) {
    if (!ptm)
        return -1;
    int64_t nYear = ptm->tm_year;
    int64_t nMonth = ptm->tm_mon;
    if (nMonth < 0 || nMonth > 11) {
        // Month 14 becomes March of the next year; month -1 becomes December of the year before.
        nYear += nMonth / 12;
        nMonth %= 12;
        if (nMonth < 0) {
            nMonth += 12;
            --nYear;
        }
    }
    // 1969 is let in because later fields may carry the time into 1970; a sum still negative fails
    // below.
    if (nYear < 69 || nYear > 139)
        return -1;
    // Days from 1970 to the first of the month; leap years are those divisible by 4.
    int64_t nValue = (nYear - 70) * 365 + ((nYear - 1) / 4 - 17) + kDaysBeforeMonth[nMonth];
    // The sum above already counts the leap days of earlier years (1973: 72 / 4 - 17 = 1); from
    // March on, this year's own is added.
    if (nMonth > 1 && IsLeap(nYear))
        ++nValue;
    // Days grow to hours, minutes and seconds in turn, with a range check after each step, so the
    // 64-bit value cannot overflow unnoticed. Times after 2038-01-19 03:14:07 fail.
    if (!Add32(nValue, static_cast<int64_t>(ptm->tm_mday) - 1) || !Mul32(nValue, 24) ||
        !Add32(nValue, ptm->tm_hour) || !Mul32(nValue, 60) || !Add32(nValue, ptm->tm_min) || !Mul32(nValue, 60))
        return -1;
    if (!Add32(nValue, ptm->tm_sec) || nValue < 0) {
        errno = EINVAL;
        return -1;
    }
    BreakDownUtc(nValue, *ptm);
    return nValue;
}

namespace ZTSTD {

void UnixTimeToLocal(int64_t nSeconds, uint32_t nMilliseconds, SYSTEMTIME& stLocal) {
    const uint64_t n100ns = (static_cast<uint64_t>(nSeconds) * 1000 + nMilliseconds) * 10000 + kEpochDelta;
    FILETIME ftUtc{static_cast<DWORD>(n100ns), static_cast<DWORD>(n100ns >> 32)};
    FILETIME ftLocal;
    // A failed conversion yields an all-zero time rather than an error.
    if (!FileTimeToLocalFileTime(&ftUtc, &ftLocal) || !FileTimeToSystemTime(&ftLocal, &stLocal))
        stLocal = SYSTEMTIME{};
}

void GetLocalTimeMs(SYSTEMTIME& stLocal) {
    int64_t nSeconds = 0;
    uint32_t nMilliseconds = 0;
    ZTSTD_GetUnixTimeMs(nSeconds, nMilliseconds);
    UnixTimeToLocal(nSeconds, nMilliseconds, stLocal);
}

}  // namespace ZTSTD
