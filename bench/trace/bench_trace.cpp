// Trace lines per second through the process tracer with a flush per line,
// against the same lines written by one WriteFile each (the floor) and, when
// its headers are available, spdlog's basic file sink flushing every line.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "std/trc/trace.h"

#if __has_include(<spdlog/spdlog.h>)
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#define BENCH_HAVE_SPDLOG 1
#endif

namespace {

constexpr int kLines = 20000;
const wchar_t kPayload[] = L"abcdefghijklmnopqrstuvwxyz0123456789";

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

std::wstring TempFile(const wchar_t* szwName) {
    wchar_t szw[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szw);
    std::wstring wstr = std::wstring(szw) + szwName;
    DeleteFileW(wstr.c_str());
    return wstr;
}

double RunTracer() {
    const std::wstring wstrFile = TempFile(L"bench_trace_tracer.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(1, wstrFile.c_str());
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kLines; ++i)
        ZTSTDTRC::Trace(1, L"BENCH", L"bench line %d with a payload %ls\n", i, kPayload);
    QueryPerformanceCounter(&b);
    pTracer->StartTraceFile(0, nullptr);
    DeleteFileW(wstrFile.c_str());
    return kLines / Seconds(a, b);
}

// The same calls with no file: what building the lines costs.
double RunFormatOnly() {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(1, nullptr);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kLines; ++i)
        ZTSTDTRC::Trace(1, L"BENCH", L"bench line %d with a payload %ls\n", i, kPayload);
    QueryPerformanceCounter(&b);
    pTracer->StartTraceFile(0, nullptr);
    return kLines / Seconds(a, b);
}

// bAppend: a handle opened for appending, as a log is; otherwise plain
// writes at the handle's own position (no end lookup at all).
double RunRawFloor(bool bAppend) {
    // The bytes of lines shaped like the tracer's, made before the clock starts.
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        char sz[256];
        snprintf(sz, sizeof(sz), "27.12.2026 12:00:00.000 00000ABC.00000DEF L1  BENCH: bench line %d with a payload %ls \r\n",
                 i, kPayload);
        lines.emplace_back(sz);
    }
    const std::wstring wstrFile = TempFile(L"bench_trace_raw.log");
    HANDLE h = CreateFileW(wstrFile.c_str(), bAppend ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (const std::string& s : lines) {
        DWORD n = 0;
        WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
    }
    QueryPerformanceCounter(&b);
    CloseHandle(h);
    DeleteFileW(wstrFile.c_str());
    return kLines / Seconds(a, b);
}

#ifdef BENCH_HAVE_SPDLOG
double RunSpdlog() {
    const std::wstring wstrFile = TempFile(L"bench_trace_spdlog.log");
    char szFile[MAX_PATH + 1] = {};
    WideCharToMultiByte(CP_ACP, 0, wstrFile.c_str(), -1, szFile, MAX_PATH + 1, nullptr, nullptr);
    double dRate = 0;
    {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(szFile, false);
        spdlog::logger log("bench", sink);
        log.flush_on(spdlog::level::trace);
        const std::string strPayload = "abcdefghijklmnopqrstuvwxyz0123456789";
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        for (int i = 0; i < kLines; ++i)
            log.info("bench line {} with a payload {}", i, strPayload);
        QueryPerformanceCounter(&b);
        dRate = kLines / Seconds(a, b);
    }
    DeleteFileW(wstrFile.c_str());
    return dRate;
}
#endif

}  // namespace

int main() {
    const double dTracer = RunTracer();
    const double dRaw = RunRawFloor(true);
    const double dRawPlain = RunRawFloor(false);
    const double dFormat = RunFormatOnly();
    printf("trace lines, %d lines, one run, flush per line\n", kLines);
    printf("  tracer:          %10.0f lines/s\n", dTracer);
    printf("  raw WriteFile:   %10.0f lines/s   tracer/raw    = %.2fx (goal >= 0.70x; append handle)\n", dRaw,
           dTracer / dRaw);
    printf("  raw, no append:  %10.0f lines/s   tracer/raw    = %.2fx (writes at the handle's position)\n", dRawPlain,
           dTracer / dRawPlain);
    printf("  (building the lines alone, no file: %.0f lines/s)\n", dFormat);
#ifdef BENCH_HAVE_SPDLOG
    const double dSpdlog = RunSpdlog();
    printf("  spdlog file sink:%10.0f lines/s   tracer/spdlog = %.2fx (goal >= 1.00x)\n", dSpdlog, dTracer / dSpdlog);
#else
    printf("  spdlog: headers not available to this build, not measured\n");
#endif
    return 0;
}
