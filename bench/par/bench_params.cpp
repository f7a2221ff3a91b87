// The parameter container against a std::map tree doing the same work: build
// 100,000 leaves of mixed kinds three containers deep and free them, look
// every name up (on one thread and on several at once), enumerate everything,
// clone the whole tree. The sides alternate which goes first in each round;
// medians, spreads and ns per operation are printed, then each ratio against
// its goal.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "par_tree.h"
#include "rounds.h"
#include "std/err/error.h"
#include "std/par/ztparfactory.h"
#include "std_tree.h"

namespace ParBench {

namespace {

using ZTSTD::CPointer;

// Nine is odd, so the median of a side is a real sample, the fifth of the sorted times, and not a
// mean of two. It also means the container goes first in five rounds and the peer in four.
constexpr int kRounds = 9;
// Also the divisor that spreads the readers' starting groups and the size of the per-reader result
// vectors in Read.
constexpr int kReaders = 4;

// Runs the two sides of a round, the container first in even rounds.
void Alternate(int nRound, const std::function<void()>& par, const std::function<void()>& peer) {
    // Rounds 0, 2, 4, 6 and 8 run the container first, the others the peer, so the caches and heap
    // state left by one side do not burden the same side each time.
    if (nRound % 2 == 0) {
        par();
        peer();
    } else {
        peer();
        par();
    }
}

// Times one call.
template <class F>
double Time(F&& f) {
    // The result of f is dropped, so callers store what they need through captures. Anything that
    // must stay out of the figure, such as a comparison, has to happen outside f.
    const double dStart = NowMs();
    f();
    return NowMs() - dStart;
}

// kReaders threads run work(reader) at once; the wall time of all of them.
double TimeReaders(const std::function<void(int)>& work) {
    // The count includes the calling thread, so no reader gets past the latch until all threads
    // exist and the caller has arrived too. Thread creation therefore stays out of the time.
    std::latch start(kReaders + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i) {
        // The index is captured by value because the loop changes i while the thread may still be
        // starting. The latch and work are captured by reference, which holds because every thread
        // is joined before this function returns. An exception must not leave work: escaping a
        // std::thread function ends the process and would not reach the handler in main.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            work(i);
        });
    }
    start.arrive_and_wait();
    const double dStart = NowMs();
    // The clock is read again only after the last join, so the slowest reader sets the result.
    for (auto& thread : threads)
        thread.join();
    return NowMs() - dStart;
}

// Holds the names, goals and check results that the steps share. Go runs the steps in order; each
// one times its rounds, prints its rows and adds its ratios to goals, which are printed once at
// the end.
struct Run {
    Names names = MakeNames();
    Goals goals;
    // Overwritten in each round, so the comparison after the loop sees the tallies of the last
    // round.
    size_t nParCheck = 0, nStdCheck = 0;
    bool bMismatch = false;

    // Equal tallies are the evidence that both sides visited the same entries of the same kinds.
    // The flag is only ever set here, so one mismatch lasts until Go turns it into the exit code.
    void Expect(const char* szWhat, size_t nPar, size_t nStd) {
        if (nPar == nStd)
            return;
        std::printf("mismatch in %s: ZTPAR %u, std::map %u\n", szWhat, unsigned(nPar), unsigned(nStd));
        bMismatch = true;
    }

    // Builds a fresh tree per side and round, and times construction and release separately. The
    // pointer is declared outside both timed calls so that the tree survives the first and is
    // given up inside the second.
    void BuildAndFree() {
        Measure build{"build", kEntryCount}, drop{"free", kEntryCount}, both{"build + free", kEntryCount};
        for (int r = 0; r < kRounds; ++r) {
            Alternate(
                r,
                [&] {
                    CPointer<ZTPAR::Params> p;
                    const double dBuild = Time([&] { p = ParBuild(names); });
                    const double dFree = Time([&] { p.Release(); });
                    // The sum is recorded per round, so the median of "build + free" is taken over
                    // whole rounds and need not equal the sum of the two separate medians.
                    build.par.Add(dBuild), drop.par.Add(dFree), both.par.Add(dBuild + dFree);
                },
                [&] {
                    std::unique_ptr<StdTree> p;
                    const double dBuild = Time([&] { p = StdBuild(names); });
                    const double dFree = Time([&] { p.reset(); });
                    build.peer.Add(dBuild), drop.peer.Add(dFree), both.peer.Add(dBuild + dFree);
                });
        }
        PrintMeasure(build);
        PrintMeasure(drop);
        PrintMeasure(both);
        goals.Note("build", build.par.Median(), build.peer.Median());
        goals.Note("free", drop.par.Median(), drop.peer.Median());
        goals.Check("build + free", both.par.Median(), both.peer.Median(), 1.2,
                    "a leaf is 2.57 heap blocks (value object, pool name, 3 of 7 kinds a payload, binary two)"
                    " against the map's 2.29 (key, node, 2 of 7 a payload); see the build and free rows");
    }

    // Both trees are built once by the caller and only read here, so each round meets the same
    // data.
    void Read(ZTPAR::Params* pPar, const StdTree& std) {
        Measure look{"look up every name", kLookUpCount};
        for (int r = 0; r < kRounds; ++r) {
            Alternate(
                r, [&] { look.par.Add(Time([&] { nParCheck = ParLookUp(pPar, names); })); },
                [&] { look.peer.Add(Time([&] { nStdCheck = StdLookUp(std, names); })); });
        }
        Expect("look up", nParCheck, nStdCheck);
        PrintMeasure(look);
        goals.Check("look up every name", look.par.Median(), look.peer.Median(), 1.0,
                    "each look-up takes and gives back the claim and a reference on the value it hands out:"
                    " four interlocked operations, and the value object's own cache line, that the map has not");

        Measure walk{"enumerate", kEntryCount};
        for (int r = 0; r < kRounds; ++r) {
            Alternate(
                r, [&] { walk.par.Add(Time([&] { nParCheck = ParEnumerate(pPar); })); },
                [&] { walk.peer.Add(Time([&] { nStdCheck = StdEnumerate(std); })); });
        }
        Expect("enumerate", nParCheck, nStdCheck);
        PrintMeasure(walk);
        goals.Check("enumerate", walk.par.Median(), walk.peer.Median(), 1.0,
                    "a virtual callback and a virtual GetType per entry, a QueryInterface per container");

        // The claim word's shared path: readers of one tree, each starting at
        // another group.
        Measure readers{"look up, 4 reader threads", kLookUpCount * kReaders};
        // One slot per reader: each thread writes its own element, so the results need no lock.
        // They are read only after TimeReaders has joined the threads.
        std::vector<size_t> vecPar(kReaders), vecStd(kReaders);
        for (int r = 0; r < kRounds; ++r) {
            Alternate(
                r,
                [&] {
                    // The start is multiplied before it is divided: with 20 groups and 4 readers
                    // they begin at groups 0, 5, 10 and 15. Each still walks all 20, wrapping
                    // round at the end.
                    readers.par.Add(TimeReaders(
                        [&](int i) { vecPar[i] = ParLookUp(pPar, names, i * kGroups / kReaders); }));
                },
                [&] {
                    readers.peer.Add(TimeReaders(
                        [&](int i) { vecStd[i] = StdLookUp(std, names, i * kGroups / kReaders); }));
                });
        }
        // The starting group changes the order of the walk but not its sum, so each pair must
        // match.
        for (int i = 0; i < kReaders; ++i)
            Expect("reader threads", vecPar[i], vecStd[i]);
        PrintMeasure(readers);
        goals.Note("look up, 4 reader threads", readers.par.Median(), readers.peer.Median());
    }

    void CloneAndFree(ZTPAR::Params* pPar, const StdTree& std) {
        Measure clone{"clone", kEntryCount}, both{"clone + free", kEntryCount};
        bool bEqual = true;
        for (int r = 0; r < kRounds; ++r) {
            Alternate(
                r,
                [&] {
                    CPointer<ZTPAR::Params> p;
                    const double dClone = Time([&] { pPar->Clone(&p); });
                    // Checked in the first round only and between the two timed calls, so the
                    // comparison adds nothing to either figure. It has to come before the release,
                    // which gives up the clone.
                    if (r == 0)
                        bEqual = p->Compare(pPar) == 0;
                    const double dFree = Time([&] { p.Release(); });
                    clone.par.Add(dClone), both.par.Add(dClone + dFree);
                },
                [&] {
                    std::unique_ptr<StdTree> p;
                    const double dClone = Time([&] { p = StdClone(std); });
                    const double dFree = Time([&] { p.reset(); });
                    clone.peer.Add(dClone), both.peer.Add(dClone + dFree);
                });
        }
        if (!bEqual) {
            std::printf("mismatch: the clone differs from its source\n");
            bMismatch = true;
        }
        PrintMeasure(clone);
        PrintMeasure(both);
        goals.Note("clone", clone.par.Median(), clone.peer.Median());
        goals.Check("clone + free", both.par.Median(), both.peer.Median(), 1.0,
                    "each value clone is a new object from the factory, each name one more pool reference");
    }

    // The pointer lives for one turn of the loop, so the duplicate is released after its time was
    // taken and the figure covers Duplicate alone.
    void DuplicateAlone(ZTPAR::Params* pPar) {
        Samples dup;
        for (int r = 0; r < kRounds; ++r) {
            CPointer<ZTPAR::Params> p;
            dup.Add(Time([&] { pPar->Duplicate(&p); }));
        }
        std::printf("%-30s %-9s %10.2f %10.2f - %8.2f %10.1f  (no peer)\n", "duplicate", "ZTPAR", dup.Median(),
                    dup.Min(), dup.Max(), dup.Median() * 1e6 / kEntryCount);
    }

    // BuildAndFree works on trees of its own; the later steps share one tree per side, built here
    // untimed. The container count adds one for the root, which is no entry of any container:
    // 101,020 - 100,000 + 1 = 1,021.
    int Go() {
        std::printf("%u leaves (7 kinds) in %u containers, 3 deep; %d rounds, sides alternating\n",
                    unsigned(kLeafCount), unsigned(kEntryCount - kLeafCount + 1), kRounds);
        PrintHeader();
        BuildAndFree();
        CPointer<ZTPAR::Params> pPar = ParBuild(names);
        std::unique_ptr<StdTree> pStd = StdBuild(names);
        Read(pPar, *pStd);
        CloneAndFree(pPar, *pStd);
        DuplicateAlone(pPar);
        // Ratios mean nothing if the sides did different work, so a mismatch ends the run with 3
        // and without the goal list. A missed goal shows in the printed verdict only and leaves
        // the exit code at 0.
        if (bMismatch)
            return 3;
        goals.Print();
        return 0;
    }
};

}  // namespace

}  // namespace ParBench

int main() {
    ZTPAR_Initialize();
    int nResult = 0;
    try {
        // The names and both trees live inside the try block, so they are gone before
        // ZTPAR_Deinitialize runs, on the error path as well.
        ParBench::Run run;
        nResult = run.Go();
    } catch (ZTERR::Error* pError) {
        std::printf("error %ls %d: %ls\n", pError->GetModule(), pError->GetId(), pError->GetMsg());
        // The error arrives as a pointer and is given back here, after its texts have been
        // printed.
        pError->Release();
        nResult = 2;
    }
    ZTPAR_Deinitialize();
    return nResult;
}
