// The lock benchmarks' clock in seconds and their per-process work folder.
#pragma once

#include <windows.h>

#include <string>

namespace bench_common {

inline double NowSeconds() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// A folder under the temporary root named after the benchmark and this process.
inline std::wstring BenchFolder(const wchar_t* szwPrefix) {
    wchar_t szw[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szw);
    const std::wstring wstr = std::wstring(szw) + szwPrefix + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(wstr.c_str(), nullptr);
    return wstr;
}

}  // namespace bench_common
