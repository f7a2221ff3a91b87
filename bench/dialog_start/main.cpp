// Start-up of ombrel's dialogs against a bare Win32 dialog program built
// with the same toolchain: time from CreateProcessW to the dialog window's
// creation (just before WM_INITDIALOG), to its first show, and to the exit
// after the answer button is pressed, with the full exit code checked. Runs
// of the two programs alternate so drifts of the machine hit both alike;
// each runs from a copy in a folder of its own.
//   bench_dialog_start [repetitions [ombrel.exe to measure instead of the one beside]]
// Ends with 1 when a run gave the wrong exit code; a missed goal is only printed.
#include "bench/dialog_start/gui_copy.h"
#include "bench/dialog_start/timed_run.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/request.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::RunTimes;

constexpr double kGoalBare = 1.15;          // ombrel / the bare dialog exe
constexpr double kGoalBareManifest = 1.03;  // ombrel / the bare exe under ombrel's manifest

struct Program {
    const char* label;
    std::function<RunTimes(bench::DialogWatch&)> run;
    DWORD expectedCode;
    std::vector<RunTimes> samples;
    int unclean = 0;
};

struct Stat {
    double median = 0, min = 0;
};

Stat Summarise(const std::vector<RunTimes>& samples, double RunTimes::*field) {
    std::vector<double> v;
    for (const RunTimes& s : samples) v.push_back(s.*field);
    std::sort(v.begin(), v.end());
    if (v.empty()) return {};
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front()};
}

// One request per run, withdrawn (deleted) when the run is over.
RunTimes RunOmbrel(bench::DialogWatch& watch, const std::wstring& exe, DWORD mode, int answerId) {
    agentdrv::Request request;
    request.SetDword(L"ZTRVK_MSG_MODE", mode);
    if (mode == 0) {
        request.SetString(L"ZTRVK_MSG_CAPTION", L"Benchmark");
        request.SetString(L"ZTRVK_MSG_TEXT", L"A message from the administrator. Details: https://example.org/notice");
    }
    return watch.Run(exe, L"GUIID=" + request.Id(), answerId);
}

bool RunOnce(bench::DialogWatch& watch, Program& p, bool keep) {
    RunTimes t;
    try {
        t = p.run(watch);
    } catch (const agentdrv::DriverError& e) {
        throw agentdrv::DriverError(std::string(p.label) + ": " + e.what(), e.Code());
    }
    if (!t.exitCode || *t.exitCode != p.expectedCode) {
        std::printf("%s: exit code %lu, expected %lu\n", p.label, t.exitCode ? static_cast<unsigned long>(*t.exitCode) : 0UL,
                    static_cast<unsigned long>(p.expectedCode));
        return false;
    }
    if (t.pressedTwice) {
        ++p.unclean;
    } else if (keep) {
        p.samples.push_back(t);
    }
    return true;
}

void PrintRow(const Program& p) {
    Stat c = Summarise(p.samples, &RunTimes::createdMs), s = Summarise(p.samples, &RunTimes::shownMs),
         i = Summarise(p.samples, &RunTimes::idleMs), e = Summarise(p.samples, &RunTimes::exitMs);
    std::printf("  %-30s %7.1f %6.1f  %7.1f %6.1f  %7.1f %6.1f  %7.1f %6.1f   %lu\n", p.label, c.median, c.min, s.median,
                s.min, i.median, i.min, e.median, e.min, static_cast<unsigned long>(p.expectedCode));
}

// The goal is on the creation of the dialog; the other ratios tell where the
// rest of the run goes.
void PrintRatio(const char* what, const Program& o, const Program& b, double goal) {
    auto ratio = [&](double RunTimes::*field, bool useMin) {
        Stat so = Summarise(o.samples, field), sb = Summarise(b.samples, field);
        return useMin ? so.min / sb.min : so.median / sb.median;
    };
    const double created = ratio(&RunTimes::createdMs, false);
    char verdict[64];
    if (created <= goal)
        std::snprintf(verdict, sizeof verdict, "goal <= %.2fx met", goal);
    else
        std::snprintf(verdict, sizeof verdict, "GOAL <= %.2fx MISSED by %.1f ms", goal,
                      Summarise(o.samples, &RunTimes::createdMs).median -
                          goal * Summarise(b.samples, &RunTimes::createdMs).median);
    std::printf("  %-44s created %.3fx (min %.3fx)  %s;  shown %.3fx  answered %.3fx\n", what, created,
                ratio(&RunTimes::createdMs, true), verdict, ratio(&RunTimes::shownMs, false),
                ratio(&RunTimes::exitMs, false));
}

// What the first program spends beyond the second.
void PrintShare(const char* what, const Program& more, const Program& less) {
    auto diff = [&](double RunTimes::*field) {
        return Summarise(more.samples, field).median - Summarise(less.samples, field).median;
    };
    std::printf("  %-30s created %+6.1f ms  exited %+6.1f ms  (%s - %s)\n", what, diff(&RunTimes::createdMs),
                diff(&RunTimes::exitMs), more.label, less.label);
}

int Main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::wstring ombrelBuilt = argc > 2 ? agentdrv::Widen(argv[2]) : agentdrv::OmbrelPath();
    bench::ProgramFolders folders;
    const std::wstring ombrelDir = folders.Make(L"ombrel"), bareDir = folders.Make(L"bare");
    const std::wstring ombrel = ombrelDir + L"ombrel.exe";
    bench::ProgramFolders::Copy(ombrelBuilt, ombrel);
    // The bare program takes the manifest from the ombrel.exe beside it.
    bench::ProgramFolders::Copy(ombrelBuilt, bareDir + L"ombrel.exe");
    bench::GuiCopy bare(agentdrv::OwnModuleDir() + L"bench_bare_dialog.exe", bareDir + L"bench_bare_dialog.exe");
    const std::wstring barePath = bare.Path();

    std::vector<Program> programs;
    programs.push_back({"ombrel restart (mode 1)", [&](auto& w) { return RunOmbrel(w, ombrel, 1, 6); }, 291, {}, 0});
    programs.push_back({"bare restart", [&](auto& w) { return w.Run(barePath, L"restart", 6); }, 291, {}, 0});
    programs.push_back({"ombrel message (mode 0)", [&](auto& w) { return RunOmbrel(w, ombrel, 0, 1004); }, 0, {}, 0});
    programs.push_back({"bare message", [&](auto& w) { return w.Run(barePath, L"message", 1004); }, 0, {}, 0});
    programs.push_back({"bare restart, no rich edit", [&](auto& w) { return w.Run(barePath, L"plain", 6); }, 291, {}, 0});
    programs.push_back(
        {"bare restart, ombrel manifest", [&](auto& w) { return w.Run(barePath, L"restart v6", 6); }, 291, {}, 0});
    programs.push_back(
        {"bare restart, ombrel's DLLs", [&](auto& w) { return w.Run(barePath, L"restart v6 dlls", 6); }, 291, {}, 0});

    bench::DialogWatch watch;
    bool ok = true;
    for (Program& p : programs) ok = RunOnce(watch, p, false) && ok;  // warm the file cache and the wineserver
    for (int r = 0; r < repetitions; ++r)
        for (Program& p : programs) ok = RunOnce(watch, p, true) && ok;

    std::printf("Dialog start-up, %d runs each; ms from CreateProcessW, median and min\n", repetitions);
    std::printf("  %-30s %14s  %14s  %14s  %14s   exit\n", "", "created", "shown", "idle/pressed", "exited");
    for (const Program& p : programs) PrintRow(p);
    for (const Program& p : programs)
        if (p.unclean) std::printf("  %s: %d run(s) needed a second press, left out\n", p.label, p.unclean);
    double late = 0;
    for (const Program& p : programs)
        for (const RunTimes& t : p.samples) late = std::max(late, t.createdLateMs);
    std::printf("  (created: the event's own time; the latest event reached this process %.1f ms after it)\n", late);
    std::printf("ratios of the medians, dialog created:\n");
    PrintRatio("restart prompt: ombrel / bare", programs[0], programs[1], kGoalBare);
    PrintRatio("message dialog: ombrel / bare", programs[2], programs[3], kGoalBare);
    PrintRatio("restart prompt: ombrel / bare, ombrel manifest", programs[0], programs[5], kGoalBareManifest);
    std::printf("shares of the start-up (differences of medians):\n");
    PrintShare("rich edit in bare", programs[1], programs[4]);
    PrintShare("ombrel's manifest in bare", programs[5], programs[1]);
    PrintShare("ombrel's other imports", programs[6], programs[5]);
    PrintShare("left to ombrel's own code", programs[0], programs[6]);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const agentdrv::DriverError& e) {
        std::printf("bench_dialog_start: %s\n", e.what());
        return 2;
    }
}
