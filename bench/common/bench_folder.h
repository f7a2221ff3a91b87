// The lock benchmarks' clock in seconds and their per-process work folder.
#pragma once

#include <windows.h>

#include <string>

#include "bench/common/bench_clock.h"

namespace bench_common {

inline double NowSeconds() { return NowMs() / 1000.0; }

// A folder under the temporary root named after the benchmark and this process.
inline std::wstring BenchFolder(const wchar_t* szwPrefix) {
    wchar_t szw[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szw);
    const std::wstring wstr = std::wstring(szw) + szwPrefix + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(wstr.c_str(), nullptr);
    return wstr;
}

}  // namespace bench_common
