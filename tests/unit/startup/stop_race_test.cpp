// Threads that use framework objects while the last stop runs: what they have
// loaded must still be there, refusing or answering, never freed under them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "std/hstd/ztinit.h"
#include "std/hstd/ztusageguards.h"
#include "std/memory/ztheap.h"
#include "std/time/zttickcount.h"

namespace
{
    // Runs work on a second thread while the framework starts and stops nCycles times.
    template <class F>
    void WhileStartingAndStopping(int nCycles, F work)
    {
        ASSERT_EQ(0, ZTSTD_GetInitCount()) << "each stop must be the last one";
        std::atomic<bool> bStop{false};
        std::thread worker([&] {
            while (!bStop.load())
                work();
        });
        for (int i = 0; i < nCycles; ++i)
        {
            ZTSTD_Initialize();
            ZTSTD_Deinitialize();
        }
        bStop.store(true);
        worker.join();
    }
}

TEST(StopRace, GuardLoadedBeforeTheLastStopRefusesItsLateUser)
{
    ASSERT_EQ(0, ZTSTD_GetInitCount());
    for (auto getter : {&ZTSTD::GetDataRootGuard, &ZTSTD::GetReporterGuard, &ZTSTD::GetStartupGuard})
    {
        ZTSTD_Initialize();
        ZTSTD::ObjectLock* pGuard = getter();
        ASSERT_NE(nullptr, pGuard);
        ZTSTD_Deinitialize();
        EXPECT_EQ(nullptr, getter());
        ZTSTD::ObjectLock::Guard use(*pGuard);
        EXPECT_FALSE(use.IsEntered());
    }
}

TEST(StopRace, TickSourceStaysWhileTheFrameworkStops)
{
    std::atomic<uint64_t> nLast{0};
    WhileStartingAndStopping(200, [&] {
        const uint64_t n = ZTSTD_GetTickCount64();
        EXPECT_GE(n, nLast.load());
        nLast.store(n);
        ZTSTD_GetTickCount32();
    });
}

TEST(StopRace, HeapBlocksAreTakenWhileTheHeapGoes)
{
    // The blocks are not given back: they go with their heap at each stop
    // (a free after the next start would name a heap they are not in).
    WhileStartingAndStopping(200, [] {
        ZTSTD_HeapAlloc(64);
        ZTSTD_GetSharedHeap();
    });
}
