// Rounds of timed work and their summary: median, spread, ns per operation,
// and the ratio of the two sides against a goal.
#pragma once

#include <cstddef>
#include <vector>

namespace ParBench {

double NowMs();

// The times of one side over all rounds, in milliseconds.
class Samples {
public:
    void Add(double dMs) { m_vecMs.push_back(dMs); }
    double Median() const;
    double Min() const;
    double Max() const;

private:
    std::vector<double> m_vecMs;
};

// The two sides of one measured operation, and how many operations a round did.
struct Measure {
    const char* szWhat;
    size_t nOps;
    Samples par, peer;
};

void PrintHeader();
// One line per side: median, min-max, ns per operation of the median.
void PrintMeasure(const Measure& m);

// Collects the ratio lines, printed together at the end with the verdict.
class Goals {
public:
    // Ratio of the medians (container / peer) against "at most dGoal"; szWhy
    // says what the measurement shows holds it back, printed when missed.
    void Check(const char* szWhat, double dPar, double dPeer, double dGoal, const char* szWhy);
    // A ratio printed for information only.
    void Note(const char* szWhat, double dPar, double dPeer);
    // Prints every ratio line and the closing verdict; true when all were met.
    bool Print() const;

private:
    struct Line {
        const char* szWhat;
        double dRatio;
        double dGoal;  // 0: no goal
        const char* szWhy;
    };
    std::vector<Line> m_vecLines;
};

}  // namespace ParBench
