#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "std/trc/trace.h"
#include "std/trc/traceinfo.h"
#include "support/trace_capture.h"
#include "tests/driver/child_process.h"
#include "unit/trc/trace_file_util.h"

namespace {

std::wstring HelperPath(const wchar_t* szwName) {
    return agentdrv::OwnModuleDir() + szwName;
}

// The helper with the command line as given.
agentdrv::ChildProcess StartHelper(const std::wstring& wstrCmd) {
    agentdrv::StartOptions options;
    options.fullCommandLine = wstrCmd;
    return agentdrv::ChildProcess(HelperPath(L"trc_appender.exe"), options);
}

// What the writers left in the shared file: each "writer <id> line <n>" once
// in seen, how many came again, and the start and closing lines.
struct SharedFileLines {
    std::set<std::pair<int, int>> seen;
    size_t nRepeated = 0;
    size_t nHeaders = 0;
};

SharedFileLines CountSharedFileLines(const std::vector<std::wstring>& vecLines) {
    SharedFileLines lines;
    for (const std::wstring& l : vecLines) {
        if (l.rfind(L"================================= Trace Log File.", 0) == 0)
            ++lines.nHeaders;
        if (!TracePrefixLength(l))
            continue;
        int id = -1, i = -1;
        if (swscanf(TextAfterPrefix(l).c_str(), L"writer %d line %d of the shared file", &id, &i) != 2) {
            ADD_FAILURE() << "not a writer's line: " << l;
            continue;
        }
        if (!lines.seen.insert({id, i}).second)
            ++lines.nRepeated;
    }
    return lines;
}

// Four writers at full speed: a stress test (_Stress), run apart from the
// timing checks.
TEST_F(TraceFileTest, ProcessesAppendingToOneFileLoseNoLine_Stress) {
    const std::wstring wstrFile = PathOf(L"$shared.log");
    constexpr int kWriters = 4;
    constexpr int kLines = 10000;
    // The first writer starts alone; the others open the file meanwhile and
    // all write at once when the event is set.
    const std::wstring wstrEvent = L"trc_appender_go_" + std::to_wstring(GetCurrentProcessId());
    HANDLE hGo = CreateEventW(nullptr, TRUE, FALSE, wstrEvent.c_str());
    ASSERT_TRUE(hGo);
    std::vector<agentdrv::ChildProcess> children;
    for (int id = 0; id < kWriters; ++id) {
        std::wstring wstrCmd = L"\"" + HelperPath(L"trc_appender.exe") + L"\" \"" + wstrFile + L"\" " +
                               std::to_wstring(id) + L" " + std::to_wstring(kLines) +
                               (id == 0 ? L"" : L" " + wstrEvent);
        children.push_back(StartHelper(wstrCmd));
    }
    Sleep(150);
    SetEvent(hGo);
    for (agentdrv::ChildProcess& child : children) {
        const std::optional<DWORD> dwCode = child.Wait(120000);
        ASSERT_TRUE(dwCode.has_value());
        EXPECT_EQ(0u, *dwCode);
    }
    CloseHandle(hGo);

    const SharedFileLines lines = CountSharedFileLines(ReadLines(wstrFile));
    EXPECT_EQ(0u, lines.nRepeated);
    EXPECT_EQ(static_cast<size_t>(kWriters * kLines), lines.seen.size());
    EXPECT_EQ(static_cast<size_t>(2 * kWriters), lines.nHeaders);  // each writer's start and closing line
}

// A writer that came and went while this process was idle: a flush in between
// must not make this process's next line land where that writer's lines are.
TEST_F(TraceFileTest, FlushAfterAnotherWriterLeftKeepsItsLines) {
    const std::wstring wstrFile = PathOf(L"$flushed.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(1, wstrFile.c_str());
    ZTSTDTRC::Trace(1, L"APPEND", L"writer 9 line 0 of the shared file");

    constexpr int kLines = 50;
    std::wstring wstrCmd = L"\"" + HelperPath(L"trc_appender.exe") + L"\" \"" + wstrFile + L"\" 0 " +
                           std::to_wstring(kLines);
    ASSERT_TRUE(StartHelper(wstrCmd).Wait(60000).has_value());

    pTracer->Flush();
    ZTSTDTRC::Trace(1, L"APPEND", L"writer 9 line 1 of the shared file");
    pTracer->StartTraceFile(0, nullptr);

    const SharedFileLines lines = CountSharedFileLines(ReadLines(wstrFile));
    EXPECT_EQ(static_cast<size_t>(kLines + 2), lines.seen.size());
    EXPECT_EQ(4u, lines.nHeaders);  // both writers' start and closing lines
}

}  // namespace
