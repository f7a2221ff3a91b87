// The file storage across processes: writers killed at random moments while
// readers load in a loop, and many processes saving into one folder. Each
// child gets the data root of the test through ZTCSPX_ROOT_PATH.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/conf/ztconfigflags.h"
#include "tests/driver/child_process.h"
#include "tests/support/child_run.h"
#include "tests/support/flag_root_test.h"
#include "tests/support/framework_up.h"
#include "tests/unit/io/io_fixture.h"

namespace {

using ZTSTD::CPointer;
using ZTSTD::ConfigFlags;

class FileFlagProcs : public FlagRootTest {
protected:
    void SetUp() override {
        SetUpRoot(L"flagprocs", L"procs");
        // Built after SetUpRoot because the block takes its copy of m_wstrRoot here; a later
        // change of the root would not reach the children.
        m_wstrEnv = agentdrv::EnvironmentBlock({{L"ZTCSPX_ROOT_PATH", m_wstrRoot}, {L"ZTCS_UNIT_TEST", L""}});
    }

    // For children started through ChildProcess, which the test can kill or wait for itself. Run
    // instead returns only once it has the exit code and the output lines, so concurrent children
    // need a thread each.
    agentdrv::StartOptions Options(const std::wstring& wstrArguments) const {
        agentdrv::StartOptions options;
        options.arguments = wstrArguments;
        options.environmentBlock = m_wstrEnv;
        return options;
    }
    testsupport::ChildResult Run(const std::wstring& wstrArguments) const {
        return testsupport::RunChild(Child(), wstrArguments, m_wstrEnv.c_str());
    }
    static std::wstring Child() { return testsupport::OwnFolder() + L"fileflags_child.exe"; }

    // Names of the files left in the folder.
    std::vector<std::wstring> Leftovers(const wchar_t* szwPattern) const {
        std::vector<std::wstring> vec;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((m_wstrFolder + szwPattern).c_str(), &data);
        // With no match there is no search handle to close, and the empty list is what the callers
        // check for.
        if (h == INVALID_HANDLE_VALUE)
            return vec;
        do
            vec.push_back(data.cFileName);
        while (FindNextFileW(h, &data));
        FindClose(h);
        return vec;
    }

    std::wstring m_wstrEnv;
};

// Filled by one reader thread and read by the test only after the join. bParsed stays false unless
// the child exits with 0 and prints one line holding all four numbers, so a reader that failed
// cannot pass as one with zero bad reads.
struct ReaderCount {
    unsigned nReads = 0, nBad = 0, nA = 0, nB = 0;
    bool bParsed = false;
};

TEST_F(FileFlagProcs, WritersKilledAtRandomLeaveTheWholeOldOrNewValue_Stress) {
    constexpr int kKills = 200;
    ASSERT_EQ(0u, Run(L"once procs").dwExitCode);  // "big" holds pattern A

    const std::wstring wstrStop = L"ztfileflags_stop_" + std::to_wstring(GetCurrentProcessId());
    // Manual reset: once set, the event stays signalled, so one SetEvent reaches both readers. The
    // process id in the name keeps test runs at the same time apart.
    ZTSTD::UniqueHandle hStop(CreateEventW(nullptr, TRUE, FALSE, wstrStop.c_str()));
    std::vector<ReaderCount> vecCounts(2);
    std::vector<std::thread> vecReaders;
    // Each thread writes through a pointer to its own element, so the vector has its full size
    // beforehand and must not grow until the threads are joined.
    for (ReaderCount& count : vecCounts)
        vecReaders.emplace_back([&, pCount = &count] {
            const testsupport::ChildResult r = Run(L"reader procs " + wstrStop);
            if (r.dwExitCode == 0 && r.vecLines.size() == 1)
                pCount->bParsed = swscanf(r.vecLines[0].c_str(), L"reads=%u bad=%u a=%u b=%u", &pCount->nReads,
                                          &pCount->nBad, &pCount->nA, &pCount->nB) == 4;
        });

    // The seed is printed on failure so that the same row of delays can be drawn again; the
    // scheduling of the processes still varies.
    const unsigned nSeed = GetTickCount();
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> delay(0, 60);
    const std::wstring wstrReady = L"ztfileflags_ready_" + std::to_wstring(GetCurrentProcessId());
    // Auto reset: a successful wait uses up the signal, so each round waits for a signal of its
    // own instead of passing on the previous one.
    ZTSTD::UniqueHandle hReady(CreateEventW(nullptr, FALSE, FALSE, wstrReady.c_str()));
    for (int i = 0; i < kKills; ++i) {
        agentdrv::ChildProcess writer(Child(), Options(L"writer procs " + wstrReady));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hReady.Get(), 30000)) << "writer " << i;
        // A pause of 0 to 60 ms after the ready signal spreads the kills over different points of
        // the writer's work.
        Sleep(static_cast<DWORD>(delay(random)));
        writer.Kill();
        // The killed process must be gone before the next round starts, so that two writers of
        // this loop do not overlap.
        ASSERT_TRUE(writer.Wait(20000).has_value());
    }

    // The next writer gets the lock, whatever the last one held when it died.
    agentdrv::ChildProcess next(Child(), Options(L"once procs"));
    // No exit code within 60 seconds becomes 0xDEAD, so a writer stuck behind an abandoned lock
    // fails here instead of hanging the test.
    EXPECT_EQ(0u, next.Wait(60000).value_or(0xDEAD));
    EXPECT_EQ(1L, m_pFlags->LoadFlag(L"after", 0L));

    // Set before the joins, because each thread is blocked in Run until its reader child ends.
    SetEvent(hStop.Get());
    for (std::thread& reader : vecReaders)
        reader.join();
    unsigned nA = 0, nB = 0;
    for (const ReaderCount& count : vecCounts) {
        ASSERT_TRUE(count.bParsed);
        EXPECT_EQ(0u, count.nBad) << "of " << count.nReads << " reads, seed " << nSeed;
        EXPECT_GT(count.nReads, 0u);
        nA += count.nA;
        nB += count.nB;
        std::printf("reader: %u reads, %u of A, %u of B\n", count.nReads, count.nA, count.nB);
    }
    // Saves did land between the kills: both values were seen.
    EXPECT_GT(nA, 0u);
    EXPECT_GT(nB, 0u) << "seed " << nSeed;
}

TEST_F(FileFlagProcs, EightProcessesSavingIntoOneFolderLoseNothing_Stress) {
    constexpr int kProcesses = 8;
    constexpr int kSaves = 200;
    std::vector<testsupport::ChildResult> vecResults(kProcesses);
    std::vector<std::thread> vecThreads;
    for (int i = 0; i < kProcesses; ++i)
        vecThreads.emplace_back([&, i] {
            // Every thread assigns only its own element of a vector that already has all eight, so
            // no lock is needed.
            vecResults[static_cast<size_t>(i)] =
                Run(L"saver procs " + std::to_wstring(i) + L" " + std::to_wstring(kSaves));
        });
    for (std::thread& t : vecThreads)
        t.join();
    for (const testsupport::ChildResult& r : vecResults) {
        EXPECT_EQ(0u, r.dwExitCode);
        ASSERT_EQ(1u, r.vecLines.size());
        EXPECT_EQ(L"lost=0", r.vecLines[0]);
    }
    int nLost = 0;
    // Reads back all 8 * 200 = 1600 flags; p3_17, for instance, must hold 17. The default of -1
    // equals no k from 0 to 199, so a missing flag counts as lost just like a wrong value.
    for (int i = 0; i < kProcesses; ++i)
        for (int k = 0; k < kSaves; ++k)
            nLost += m_pFlags->LoadFlag((L"p" + std::to_wstring(i) + L"_" + std::to_wstring(k)).c_str(), -1L) != k;
    EXPECT_EQ(0, nLost);
    EXPECT_TRUE(Leftovers(L"~*").empty());
    EXPECT_TRUE(Leftovers(L".lock").empty());
}

}  // namespace
