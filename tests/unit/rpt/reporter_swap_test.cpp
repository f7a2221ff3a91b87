// Reports from eight threads while a ninth keeps replacing the global
// reporter and destroying the one it replaced: no report may reach a
// destroyed reporter, and each accepted report reaches exactly one.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "std/hstd/ztinit.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztreporter.h"

namespace {

constexpr int kReportThreads = 8;
constexpr int kReportsPerThread = 1000;
constexpr int kSwaps = 100;

std::atomic<bool> g_bDestroyed[kSwaps + 1];
std::atomic<long> g_nReached{0};
std::atomic<long> g_nReachedDestroyed{0};
std::atomic<long> g_nReachedByIndex[kSwaps + 1];

// Destroyed in place, its storage kept: a late call is seen, not a crash.
class CountingReporter : public ZTSTD::Reporter {
public:
    explicit CountingReporter(int nIndex) : m_nIndex(nIndex) { g_bDestroyed[nIndex] = false; }
    ~CountingReporter() override { g_bDestroyed[m_nIndex] = true; }
    void Report(const wchar_t*, int32_t, const wchar_t*, const char*, int, int) override {
        if (g_bDestroyed[m_nIndex])
            ++g_nReachedDestroyed;
        ++g_nReached;
        ++g_nReachedByIndex[m_nIndex];
        // Stay a little, so a swap often finds reports inside.
        for (volatile int i = 0; i < 200; ++i) {
        }
        if (g_bDestroyed[m_nIndex])
            ++g_nReachedDestroyed;
    }

private:
    int m_nIndex;
};

alignas(CountingReporter) unsigned char g_storage[kSwaps + 1][sizeof(CountingReporter)];

TEST(ReporterSwap, ReportsNeverReachADestroyedReporter_Stress) {
    ZTSTD_Initialize();
    CountingReporter* pCurrent = new (g_storage[0]) CountingReporter(0);
    ZTSTD_SetGlobalReporter(pCurrent);

    std::atomic<long> nAccepted{0};
    std::atomic<int> nThreadsDone{0};
    std::atomic<int> nSwapsDone{0};
    // Reports and swaps go in step, the reports one stride ahead, so each
    // swap finds reports running.
    constexpr long kStride = kReportThreads * kReportsPerThread / (kSwaps + 2);
    std::vector<std::thread> threads;
    for (int t = 0; t < kReportThreads; ++t)
        threads.emplace_back([&] {
            // A report refused while a swap waits is made again.
            for (int i = 0; i < kReportsPerThread;) {
                while (nSwapsDone < kSwaps && nAccepted >= (nSwapsDone + 2) * kStride)
                    std::this_thread::yield();
                if (ZTSTD_Report(L"swap", 1, L"ZTSTD", nullptr, 0, 2)) {
                    ++nAccepted;
                    ++i;
                } else {
                    std::this_thread::yield();
                }
            }
            ++nThreadsDone;
        });
    std::thread swapper([&] {
        for (int n = 1; n <= kSwaps; ++n) {
            while (nAccepted < n * kStride && nThreadsDone < kReportThreads)
                std::this_thread::yield();
            CountingReporter* pNext = new (g_storage[n]) CountingReporter(n);
            ZTSTD_SetGlobalReporter(pNext);
            pCurrent->~CountingReporter();
            pCurrent = pNext;
            ++nSwapsDone;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    swapper.join();

    EXPECT_EQ(0, g_nReachedDestroyed.load());
    EXPECT_EQ(kReportThreads * kReportsPerThread, g_nReached.load());
    // The swaps happened while reports ran, not after them.
    int nReporterReached = 0;
    for (const std::atomic<long>& n : g_nReachedByIndex)
        nReporterReached += n > 0 ? 1 : 0;
    EXPECT_GT(nReporterReached, kSwaps / 2);
    ZTSTD_SetGlobalReporter(nullptr);
    pCurrent->~CountingReporter();
    ZTSTD_Deinitialize();
}

}  // namespace
