/*
 * Reduces the times of repeated rounds to a median and a range, prints them as table rows, and
 * judges the ratio of the two sides. Callers fill a Measure round by round, print it, and pass its
 * medians to Goals, which keeps the lines until Print writes them with the verdict. Times are in
 * milliseconds throughout; only the last column is in nanoseconds.
 */
#include "rounds.h"
#include "bench/common/bench_clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace ParBench {

double NowMs() { return bench_common::NowMs(); }

double Samples::Median() const {
    // Sorts a copy, so the samples keep their round order and the method can be const.
    std::vector<double> v = m_vecMs;
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Nine samples give v[4]; four give the mean of v[1] and v[2].
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Samples::Min() const { return m_vecMs.empty() ? 0 : *std::min_element(m_vecMs.begin(), m_vecMs.end()); }
double Samples::Max() const { return m_vecMs.empty() ? 0 : *std::max_element(m_vecMs.begin(), m_vecMs.end()); }

void PrintHeader() {
    std::printf("%-30s %-9s %10s %21s %10s\n", "operation", "side", "median ms", "min - max ms", "ns/op");
}

namespace {

// Milliseconds times 1e6 are nanoseconds: 10 ms over 101,020 operations print as 99.0. nOps must
// not be 0.
void PrintSide(const char* szWhat, const char* szSide, const Samples& s, size_t nOps) {
    std::printf("%-30s %-9s %10.2f %10.2f - %8.2f %10.1f\n", szWhat, szSide, s.Median(), s.Min(), s.Max(),
                s.Median() * 1e6 / static_cast<double>(nOps));
}

}  // namespace

void PrintMeasure(const Measure& m) {
    PrintSide(m.szWhat, "ZTPAR", m.par, m.nOps);
    PrintSide("", "std::map", m.peer, m.nOps);
}

// dGoal must not be 0, which marks a line without a goal. The texts are kept as pointers, so they
// must outlive this object; string literals do.
void Goals::Check(const char* szWhat, double dPar, double dPeer, double dGoal, const char* szWhy) {
    m_vecLines.push_back({szWhat, dPar / dPeer, dGoal, szWhy});
}

void Goals::Note(const char* szWhat, double dPar, double dPeer) {
    m_vecLines.push_back({szWhat, dPar / dPeer, 0, nullptr});
}

bool Goals::Print() const {
    std::printf("\nratios of the medians, container / std::map:\n");
    int nMissed = 0;
    for (const Line& line : m_vecLines) {
        if (line.dGoal == 0) {
            std::printf("  %-32s %5.2fx  (no goal)\n", line.szWhat, line.dRatio);
            continue;
        }
        // Meeting the goal exactly counts as met. A ratio of 1.26 against 1.20 is reported as
        // missed by 5.0%.
        const bool bMet = line.dRatio <= line.dGoal;
        nMissed += !bMet;
        std::printf("  %-32s %5.2fx  goal <= %.2fx  %s", line.szWhat, line.dRatio, line.dGoal,
                    bMet ? "met" : "MISSED");
        if (!bMet)
            std::printf(" by %.1f%%", (line.dRatio / line.dGoal - 1) * 100);
        std::printf("\n");
    }
    if (nMissed) {
        // A second pass gives the reasons, so that the ratio table above stays unbroken.
        std::printf("%d goal(s) MISSED:\n", nMissed);
        for (const Line& line : m_vecLines) {
            if (line.dGoal != 0 && line.dRatio > line.dGoal)
                std::printf("  %s: %s\n", line.szWhat, line.szWhy);
        }
    } else
        std::printf("all goals met\n");
    return nMissed == 0;
}

}  // namespace ParBench
