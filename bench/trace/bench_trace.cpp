// Trace lines per second through the process tracer with a flush per line,
// against the same lines written by one WriteFile each on an append handle
// (the floor) and spdlog's basic file sink flushing every line. The sides
// take turns over several rounds, the order changing each round; rates are
// the median and the best of the rounds. Also: the cost of a trace call
// whose level is off, and the tracer while a second process appends to the
// same file.
//   bench_trace [rounds]
//   bench_trace partner <file> <stop event>   (the second process)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "std/trc/trace.h"
#include "std/trc/traceinfo.h"
#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"

#if __has_include(<spdlog/spdlog.h>)
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#define BENCH_HAVE_SPDLOG 1
#endif

namespace {

constexpr int kLines = 20000;
constexpr int kDisabledCalls = 1000000;
constexpr double kGoalRaw = 0.9;
constexpr double kGoalSpdlog = 1.5;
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

std::string Narrow(const std::wstring& wstr) {
    char sz[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_ACP, 0, wstr.c_str(), -1, sz, sizeof(sz), nullptr, nullptr);
    return sz;
}

void TraceLines(int nLines) {
    for (int i = 0; i < nLines; ++i)
        ZTSTDTRC::Trace(1, L"BENCH", L"bench line %d with a payload %ls\n", i, kPayload);
}

// Seconds the work takes with the process's trace going to szwFile (none:
// no file) at level 1.
template <class Work>
double SecondsTracingTo(const wchar_t* szwFile, Work work) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(1, szwFile);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    work();
    QueryPerformanceCounter(&b);
    pTracer->StartTraceFile(0, nullptr);
    return Seconds(a, b);
}

// Lines a second with the trace going to szwFile.
double LinesPerSecondTo(const wchar_t* szwFile) {
    return kLines / SecondsTracingTo(szwFile, [] { TraceLines(kLines); });
}

double RunTracer() {
    const std::wstring wstrFile = TempFile(L"bench_trace_tracer.log");
    const double dRate = LinesPerSecondTo(wstrFile.c_str());
    DeleteFileW(wstrFile.c_str());
    return dRate;
}

// The same calls with no file: what building the lines costs.
double RunFormatOnly() {
    return LinesPerSecondTo(nullptr);
}

// Nanoseconds per trace call whose level is above the level in force.
double RunDisabledLevel() {
    const std::wstring wstrFile = TempFile(L"bench_trace_disabled.log");
    const double dSeconds = SecondsTracingTo(wstrFile.c_str(), [] {
        for (int i = 0; i < kDisabledCalls; ++i)
            ZTSTDTRC::Trace(5, L"BENCH", L"bench line %d with a payload %ls\n", i, kPayload);
    });
    DeleteFileW(wstrFile.c_str());
    return dSeconds * 1e9 / kDisabledCalls;
}

// One WriteFile per line on a handle opened for appending, as a log is; the
// bytes of lines shaped like the tracer's are made before the clock starts.
double RunRawAppend() {
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        char sz[256];
        snprintf(sz, sizeof(sz),
                 "27.12.2026 12:00:00.000 00000ABC.00000DEF L1  BENCH: bench line %d with a payload %ls \r\n", i,
                 kPayload);
        lines.emplace_back(sz);
    }
    const std::wstring wstrFile = TempFile(L"bench_trace_raw.log");
    HANDLE h = CreateFileW(wstrFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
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
    double dRate = 0;
    {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(Narrow(wstrFile), false);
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

// The second process: traces into the file until told to stop.
int RunPartner(const char* szFile, const char* szStopEvent) {
    wchar_t szwFile[MAX_PATH + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, szFile, -1, szwFile, MAX_PATH + 1);
    HANDLE hStop = OpenEventA(SYNCHRONIZE, FALSE, szStopEvent);
    if (!hStop)
        return 3;
    ZTSTD_GetProcessTracer()->StartTraceFile(1, szwFile);
    while (WaitForSingleObject(hStop, 0) == WAIT_TIMEOUT)
        TraceLines(100);
    ZTSTD_GetProcessTracer()->StartTraceFile(0, nullptr);
    CloseHandle(hStop);
    return 0;
}

struct Shared {
    double dRate = 0;      // this process's lines per second
    size_t nPartner = 0;   // lines the partner wrote meanwhile
    bool bIntact = false;  // every line of both arrived whole
};

// This process traces kLines while the partner appends to the same file.
Shared RunWithPartner() {
    Shared result;
    const std::wstring wstrFile = TempFile(L"bench_trace_shared.log");
    const std::string strStop = "bench_trace_stop_" + std::to_string(GetCurrentProcessId());
    const agentdrv::UniqueHandle hStop(CreateEventA(nullptr, TRUE, FALSE, strStop.c_str()));
    wchar_t szwExe[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, szwExe, MAX_PATH + 1);
    std::optional<agentdrv::ChildProcess> partner;
    try {
        if (hStop)
            partner.emplace(szwExe, agentdrv::StartOptions{.arguments = L"partner " + agentdrv::QuoteArgument(wstrFile) +
                                                                        L" " + std::wstring(strStop.begin(), strStop.end())});
    } catch (const agentdrv::DriverError&) {
        // Not started: the result then tells of no partner and no whole lines.
    }
    if (!partner)
        return result;
    // The partner is writing once the file has grown.
    for (int i = 0; i < 500; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA fad{};
        if (GetFileAttributesExW(wstrFile.c_str(), GetFileExInfoStandard, &fad) && fad.nFileSizeLow > 64 * 1024)
            break;
        Sleep(10);
    }
    result.dRate = LinesPerSecondTo(wstrFile.c_str());
    SetEvent(hStop.Get());
    partner->Wait(30000);

    // Whole lines only: each of ours once, the partner's counted.
    FILE* pFile = _wfopen(wstrFile.c_str(), L"rb");
    std::vector<char> vecSeen(kLines, 0);
    size_t nOurs = 0;
    bool bBroken = false;
    if (pFile) {
        char sz[1024];
        const DWORD dwOwnPid = GetCurrentProcessId();
        while (fgets(sz, sizeof(sz), pFile)) {
            const char* p = strstr(sz, " BENCH: bench line ");
            if (!p)
                continue;
            unsigned nPid = 0;
            int nLine = -1;
            if (sscanf(sz + 24, "%8X", &nPid) != 1 || sscanf(p, " BENCH: bench line %d with a payload ", &nLine) != 1 ||
                !strstr(p, "0123456789 \r\n") || strstr(p + 1, " BENCH: ")) {
                bBroken = true;
                continue;
            }
            if (nPid != dwOwnPid) {
                ++result.nPartner;
            } else if (nLine >= 0 && nLine < kLines && !vecSeen[static_cast<size_t>(nLine)]) {
                vecSeen[static_cast<size_t>(nLine)] = 1;
                ++nOurs;
            } else {
                bBroken = true;
            }
        }
        fclose(pFile);
    }
    result.bIntact = !bBroken && nOurs == static_cast<size_t>(kLines);
    DeleteFileW(wstrFile.c_str());
    return result;
}

struct Stat {
    double dMedian = 0, dMin = 0, dMax = 0;
};

Stat Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

void PrintGoal(const char* szwWhat, double dRatio, double dGoal) {
    if (dRatio >= dGoal)
        printf("  %-34s %.2fx (goal >= %.2fx): goal met\n", szwWhat, dRatio, dGoal);
    else
        printf("  %-34s %.2fx (goal >= %.2fx): GOAL MISSED by %.0f%%\n", szwWhat, dRatio, dGoal,
               (1 - dRatio / dGoal) * 100);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "partner") == 0)
        return RunPartner(argv[2], argv[3]);
    const int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    struct Side {
        const char* szName;
        std::function<double()> run;
        std::vector<double> vecRates;
    };
    std::vector<Side> sides;
    sides.push_back({"tracer", RunTracer, {}});
    sides.push_back({"raw WriteFile, append handle", RunRawAppend, {}});
#ifdef BENCH_HAVE_SPDLOG
    sides.push_back({"spdlog file sink", RunSpdlog, {}});
#endif
    sides.push_back({"tracer, no file (building only)", RunFormatOnly, {}});
    for (Side& side : sides)
        side.run();  // warm the file cache and the code
    for (int r = 0; r < nRounds; ++r) {
        for (size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[r % 2 ? sides.size() - 1 - i : i];
            side.vecRates.push_back(side.run());
        }
    }

    printf("trace lines, flush per line: %d lines a round, %d rounds, sides alternating; lines/s\n", kLines, nRounds);
    printf("  %-34s %10s %10s %10s\n", "", "median", "best", "worst");
    std::vector<Stat> stats;
    for (const Side& side : sides) {
        stats.push_back(Summarise(side.vecRates));
        printf("  %-34s %10.0f %10.0f %10.0f\n", side.szName, stats.back().dMedian, stats.back().dMax,
               stats.back().dMin);
    }
    printf("  %-34s %10.1f ns a call\n", "trace call at a level that is off", RunDisabledLevel());
    const Shared shared = RunWithPartner();
    printf("  %-34s %10.0f lines/s; the partner wrote %zu lines meanwhile; %s\n", "tracer, second process appending",
           shared.dRate, shared.nPartner, shared.bIntact ? "every line whole" : "LINES LOST OR BROKEN");

    printf("ratios of the medians:\n");
    PrintGoal("tracer / raw WriteFile append", stats[0].dMedian / stats[1].dMedian, kGoalRaw);
#ifdef BENCH_HAVE_SPDLOG
    PrintGoal("tracer / spdlog flushing each line", stats[0].dMedian / stats[2].dMedian, kGoalSpdlog);
#else
    printf("  tracer / spdlog: headers not available to this build, not measured\n");
#endif
    return shared.bIntact ? 0 : 1;
}
