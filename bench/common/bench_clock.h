// The benchmarks' clock: the performance counter in milliseconds.
#pragma once

#include <windows.h>

namespace bench_common {

inline double NowMs() {
    static const double kTicksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / kTicksPerMs;
}

}  // namespace bench_common
