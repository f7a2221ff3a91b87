// Writers that hold the trace file's lock across bursts of lines: pauses
// around the idle bound, and a writer killed in the middle of a burst.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "std/trc/trace.h"
#include "std/trc/traceinfo.h"
#include "tests/driver/child_process.h"
#include "support/trace_capture.h"
#include "unit/trc/trace_file_util.h"

namespace {

class TraceProcesses : public TraceFileTest {
protected:
    void SetUp() override {
        TraceFileTest::SetUp();
        m_wstrFile = PathOf(L"$bursts.log");
    }
    // A named event of this test's own, reset.
    std::wstring MakeEvent(const wchar_t* szwWhat) {
        std::wstring wstrName = std::wstring(L"trc_burst_") + szwWhat + L"_" + std::to_wstring(GetCurrentProcessId());
        m_vecEvents.emplace_back(CreateEventW(nullptr, TRUE, FALSE, wstrName.c_str()));
        EXPECT_TRUE(m_vecEvents.back());
        return wstrName;
    }
    void TearDown() override {
        m_vecEvents.clear();
        TraceFileTest::TearDown();
    }

    agentdrv::ChildProcess StartWriter(int nId, int nBursts, int nPerBurst, int nPauseMs, const std::wstring& wstrGo,
                                       const std::wstring& wstrStarted) {
        return agentdrv::ChildProcess(
            agentdrv::OwnModuleDir() + L"trc_burst_appender.exe",
            {.arguments = L"\"" + m_wstrFile + L"\" " + std::to_wstring(nId) + L" " + std::to_wstring(nBursts) + L" " +
                          std::to_wstring(nPerBurst) + L" " + std::to_wstring(nPauseMs) + L" " + wstrGo + L" " +
                          wstrStarted});
    }

    // Every writer's line numbers, in file order; fails on a trace line that
    // is not one whole line of a writer.
    std::map<int, std::vector<int>> LinesByWriter() {
        std::map<int, std::vector<int>> lines;
        for (const std::wstring& l : ReadLines(m_wstrFile)) {
            if (l.rfind(L"================================= Trace Log File.", 0) == 0)
                continue;
            if (!TracePrefixLength(l))
                continue;  // the start blocks
            int id = -1, i = -1;
            wchar_t szwEnd[2] = {};
            EXPECT_EQ(2, swscanf(TextAfterPrefix(l).c_str(), L"writer %d line %d of the shared file%1lc", &id, &i,
                                 szwEnd))
                << std::string(l.begin(), l.end());
            lines[id].push_back(i);
        }
        return lines;
    }

    std::wstring m_wstrFile;
    std::vector<ZTSTD::UniqueHandle> m_vecEvents;
};

// Each writer's lines arrive once and in its own order.
void ExpectAllInOrder(const std::vector<int>& vecLines, int nExpected) {
    ASSERT_EQ(static_cast<size_t>(nExpected), vecLines.size());
    for (int i = 0; i < nExpected; ++i)
        ASSERT_EQ(i, vecLines[static_cast<size_t>(i)]);
}

TEST_F(TraceProcesses, BurstsWithPausesAroundTheIdleBoundLoseNoLine) {
    // Pauses just under, at and well over the idle bound, in bursts of
    // different lengths, so the lock changes hands both ways.
    struct Writer {
        int nBursts, nPerBurst, nPauseMs;
    };
    const Writer writers[] = {{60, 40, 1}, {40, 25, 6}};
    const std::wstring wstrGo = MakeEvent(L"go");
    std::vector<agentdrv::ChildProcess> children;
    for (int id = 0; id < 2; ++id)
        children.push_back(StartWriter(id, writers[id].nBursts, writers[id].nPerBurst, writers[id].nPauseMs, wstrGo, L"-"));
    Sleep(150);
    SetEvent(m_vecEvents[0].Get());
    for (agentdrv::ChildProcess& child : children)
        EXPECT_EQ(0u, child.Wait(120000).value_or(99));

    const auto lines = LinesByWriter();
    for (int id = 0; id < 2; ++id) {
        SCOPED_TRACE(id);
        ExpectAllInOrder(lines.count(id) ? lines.at(id) : std::vector<int>{}, writers[id].nBursts * writers[id].nPerBurst);
    }
}

TEST_F(TraceProcesses, WriterKilledInABurstFreesTheFileAndMixesNoLine) {
    const std::wstring wstrGo = MakeEvent(L"go");
    const std::wstring wstrStarted = MakeEvent(L"started");
    // The victim writes without a pause until it is killed; the survivor
    // starts once the victim holds the file.
    agentdrv::ChildProcess victim = StartWriter(0, 1000, 1000, 0, L"-", wstrStarted);
    agentdrv::ChildProcess survivor = StartWriter(1, 20, 100, 1, wstrGo, L"-");
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_vecEvents[1].Get(), 60000));
    SetEvent(m_vecEvents[0].Get());
    Sleep(30);
    victim.Kill();
    ASSERT_TRUE(victim.Wait(10000).has_value());
    EXPECT_EQ(0u, survivor.Wait(60000).value_or(99));

    // This process gets the file too.
    ZTSTD_GetProcessTracer()->StartTraceFile(1, m_wstrFile.c_str());
    ZTSTDTRC::Trace(1, L"APPEND", L"writer 2 line 0 of the shared file");
    ZTSTD_GetProcessTracer()->StartTraceFile(0, nullptr);

    const auto lines = LinesByWriter();
    ASSERT_TRUE(lines.count(0));
    const std::vector<int>& vecVictim = lines.at(0);
    EXPECT_GE(vecVictim.size(), 1000u);  // its first burst, then until it was killed
    for (size_t i = 0; i < vecVictim.size(); ++i)
        ASSERT_EQ(static_cast<int>(i), vecVictim[i]);
    ExpectAllInOrder(lines.count(1) ? lines.at(1) : std::vector<int>{}, 2000);
    ExpectAllInOrder(lines.count(2) ? lines.at(2) : std::vector<int>{}, 1);
}

}  // namespace
