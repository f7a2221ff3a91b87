// Wall-clock time: seconds and milliseconds since 1970, calendar conversion.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ctime>

// One reading of the system clock. The seconds are 64-bit, so they stay set
// past the 32-bit limit.
void ZTSTD_GetUnixTimeMs(int64_t& nSeconds, uint32_t& nMilliseconds);

// The inverse of the UTC calendar breakdown for the 32-bit range (years
// 1969..2039, result 0..2^31-1). On success every field of *ptm is replaced
// by the normalised breakdown of the result; on failure -1.
int64_t ZTSTD_MkGmTime(struct tm* ptm);

namespace ZTSTD {

// The local calendar time of a clock reading.
void UnixTimeToLocal(int64_t nSeconds, uint32_t nMilliseconds, SYSTEMTIME& stLocal);

// The current local time, from a single clock reading.
void GetLocalTimeMs(SYSTEMTIME& stLocal);

}  // namespace ZTSTD
