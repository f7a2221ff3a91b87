/*
 * Runs the process-wide tracer against real files and reads them back, as raw bytes or decoded
 * lines, to check file layout, restarts, buffering, a failed open and concurrent writers. The
 * usual path is StartTraceFile with a level and a name, some Trace calls, then StartTraceFile(0,
 * nullptr) to close the file before its final content is examined. Tracer and environment
 * variables are shared by the whole process, so a test has to switch files itself, and the
 * fixture's TearDown stops tracing before the base class tears down.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "std/trc/trace.h"
#include "support/trace_capture.h"
#include "unit/trc/trace_file_util.h"

namespace {

// Searching backwards from position 0 can match at index 0 alone, so a long line is not scanned to
// its end.
bool StartsWith(const std::wstring& s, const wchar_t* szwPrefix) { return s.rfind(szwPrefix, 0) == 0; }

size_t CountStarting(const std::vector<std::wstring>& lines, const wchar_t* szwPrefix) {
    size_t n = 0;
    for (const std::wstring& l : lines)
        n += StartsWith(l, szwPrefix) ? 1 : 0;
    return n;
}

// The opening and the closing line of a run both begin with this text, so one finished run counts
// twice.
const wchar_t kHeader[] = L"================================= Trace Log File. Pid=";

TEST_F(TraceFileTest, FileHasHeaderBlocksLinesAndClosing) {
    // The variables are set before StartTraceFile because the environment block stands at the head
    // of the file, ahead of the trace lines.
    SetEnvironmentVariableW(L"DB_PASSWORD", L"upper-secret");
    // One process cannot hold two names that differ only in case: the lower
    // case one is another name of the list.
    SetEnvironmentVariableW(L"zttst_env_ssh_pwd", L"lower-secret");
    SetEnvironmentVariableW(L"TRC_PLAIN_VALUE", L"shown");
    const std::wstring wstrFile = PathOf(L"$first.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(4, wstrFile.c_str());
    ZTSTDTRC::Trace(4, L"TST", L"line %d", 1);
    // With the level at 4, the calls at 4 and 1 pass and this one is dropped, which leaves the two
    // prefixed lines counted at the end.
    ZTSTDTRC::Trace(5, L"TST", L"above the level");
    ZTSTDTRC::Trace(1, L"TST", L"line %ls", L"\x00E9\x4E2D");  // non-ASCII text goes out as UTF-8

    // The lines are on disk before the file is closed: every line is flushed.
    std::vector<std::wstring> lines = ReadLines(wstrFile);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(L"line \x00E9\x4E2D", TextAfterPrefix(lines.back()));

    pTracer->StartTraceFile(0, nullptr);
    const std::string bytes = ReadBytes(wstrFile);
    // The BOM has to be at offset 0. The second search starts at 3, just past it, and would find a
    // repeated one.
    EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF"));
    EXPECT_EQ(std::string::npos, bytes.find("\xEF\xBB\xBF", 3));

    lines = ReadLines(wstrFile);
    ASSERT_GE(lines.size(), 6u);
    wchar_t szwPid[64];
    // The process id is expected in decimal and in hex: 4660 would read "4660 (0x1234)".
    swprintf(szwPid, 64, L"%u (0x%X). Version - 1.0.0.0. Started ", static_cast<unsigned>(GetCurrentProcessId()),
             static_cast<unsigned>(GetCurrentProcessId()));
    EXPECT_TRUE(StartsWith(lines[0], kHeader)) << lines[0];
    EXPECT_NE(std::wstring::npos, lines[0].find(szwPid)) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], L"System: 'Microsoft Windows NT', Version: '")) << lines[1];
    EXPECT_NE(std::wstring::npos, lines[1].find(L"CurrentDir:'")) << lines[1];
    EXPECT_EQ(L"Environment:", lines[2]);
    // A set of whole lines makes the lookups exact: the masked value must be a single star with
    // nothing before or after it.
    std::set<std::wstring> env(lines.begin(), lines.end());
    EXPECT_TRUE(env.count(L"DB_PASSWORD=*"));
    EXPECT_TRUE(env.count(L"zttst_env_ssh_pwd=*"));
    EXPECT_TRUE(env.count(L"TRC_PLAIN_VALUE=shown"));
    for (const std::wstring& l : lines) {
        EXPECT_EQ(std::wstring::npos, l.find(L"secret")) << l;
        EXPECT_FALSE(l.empty());
    }
    // Header, system and environment lines carry no prefix; trace lines do.
    size_t nTraceLines = 0;
    for (const std::wstring& l : lines)
        nTraceLines += TracePrefixLength(l) ? 1 : 0;
    EXPECT_EQ(2u, nTraceLines);
    EXPECT_TRUE(StartsWith(lines.back(), kHeader));
    EXPECT_NE(std::wstring::npos, lines.back().find(L"). Closed - ")) << lines.back();
}

TEST_F(TraceFileTest, RestartClosesTheFirstFileAndAppendsToAnExistingOne) {
    const std::wstring wstrFirst = PathOf(L"a.log");
    const std::wstring wstrSecond = PathOf(L"b.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(1, wstrFirst.c_str());
    ZTSTDTRC::Trace(1, L"TST", L"into a");
    pTracer->StartTraceFile(1, wstrSecond.c_str());
    // The first file's closing line is written before the second file's header.
    std::vector<std::wstring> first = ReadLines(wstrFirst);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(std::wstring::npos, first.back().find(L"). Closed - "));
    ZTSTDTRC::Trace(1, L"TST", L"into b");

    pTracer->StartTraceFile(1, wstrFirst.c_str());
    ZTSTDTRC::Trace(1, L"TST", L"a again");
    pTracer->StartTraceFile(0, nullptr);

    first = ReadLines(wstrFirst);
    EXPECT_EQ(4u, CountStarting(first, kHeader));  // two runs, each opened and closed
    // Appending to a file that already has content must not put another BOM in the middle of it.
    EXPECT_EQ(std::string::npos, ReadBytes(wstrFirst).find("\xEF\xBB\xBF", 3));
    const std::vector<std::wstring> second = ReadLines(wstrSecond);
    // The last line is the closing one, so the last traced text is one line before it.
    EXPECT_EQ(L"into b", TextAfterPrefix(second[second.size() - 2]));
}

TEST_F(TraceFileTest, UnitTestModeBuffersUnlessForcedToFlush) {
    const std::wstring wstrFile = PathOf(L"u.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    // Both variables are in place before StartTraceFile, and the second half restarts the tracer
    // after changing one, so a tracer that reads them at start sees the new value.
    _putenv("ZTCS_UNIT_TEST=1");
    _putenv("ZTCV_FORCE_FLUSH_TRACES=yes");  // only "1" counts
    pTracer->StartTraceFile(1, wstrFile.c_str());
    // The start itself may already have put the header on disk, so growth is measured from here
    // and not from zero.
    const size_t nAfterStart = ReadBytes(wstrFile).size();
    ZTSTDTRC::Trace(1, L"TST", L"buffered");
    EXPECT_EQ(nAfterStart, ReadBytes(wstrFile).size());
    pTracer->Flush();
    EXPECT_LT(nAfterStart, ReadBytes(wstrFile).size());

    _putenv("ZTCV_FORCE_FLUSH_TRACES=1");
    pTracer->StartTraceFile(1, wstrFile.c_str());
    // The restart appends to the same file, so the earlier size no longer serves as the baseline.
    const size_t nAfterRestart = ReadBytes(wstrFile).size();
    ZTSTDTRC::Trace(1, L"TST", L"flushed");
    EXPECT_LT(nAfterRestart, ReadBytes(wstrFile).size());
    // An empty value removes the variable from the C runtime's environment. The EXPECT checks
    // above do not end the test when they fail, so this is reached and later tests start without
    // the two settings.
    _putenv("ZTCS_UNIT_TEST=");
    _putenv("ZTCV_FORCE_FLUSH_TRACES=");
}

TEST_F(TraceFileTest, UnopenableFileLeavesTheTracerWithoutOne) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    // The folder "missing" is not created here, so the open fails. The level still takes effect,
    // but the file name stays empty.
    pTracer->StartTraceFile(3, PathOf(L"missing\\x.log").c_str());
    EXPECT_EQ(L"", pTracer->GetFileName());
    EXPECT_TRUE(ZTSTDTRC::IsTraceOn(3, L"TST"));  // lines are still formatted, then dropped
    ZTSTDTRC::Trace(3, L"TST", L"nowhere");
}

TEST_F(TraceFileTest, ThreadsNeverMixTheirLines) {
    const std::wstring wstrFile = PathOf(L"threads.log");
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->StartTraceFile(2, wstrFile.c_str());
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                ZTSTDTRC::Trace(2, L"THR", L"thread %d line %d %ls end", t, i, L"abcdefghijklmnopqrstuvwxyz");
        });
    // All writers must have finished before the file is closed, or late lines would be missing
    // from the count.
    for (std::thread& th : threads)
        th.join();
    pTracer->StartTraceFile(0, nullptr);

    std::set<std::pair<int, int>> seen;
    for (const std::wstring& l : ReadLines(wstrFile)) {
        // Header, system and environment lines have no prefix and would fail the scan below.
        if (!TracePrefixLength(l))
            continue;
        int t = -1, i = -1;
        wchar_t szwTail[64] = {};
        // %63ls leaves room for the terminator in 64 characters and stops at a blank, so the "
        // end" after the alphabet is checked separately.
        ASSERT_EQ(3, swscanf(TextAfterPrefix(l).c_str(), L"thread %d line %d %63ls", &t, &i, szwTail)) << l;
        ASSERT_EQ(std::wstring(L"abcdefghijklmnopqrstuvwxyz"), szwTail) << l;
        ASSERT_TRUE(l.size() >= 4 && l.compare(l.size() - 4, 4, L" end") == 0) << l;
        // insert reports false for a pair already present, which exposes a line written twice.
        // Together with the final size of 8 * 1000 = 8000, this shows that no line was lost
        // either.
        EXPECT_TRUE(seen.insert({t, i}).second) << l;
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kLines), seen.size());
}

}  // namespace
