// Outputs this program leaves idle: the queue sink and the part files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/ztbase.h"
#include "std/trc/trace.h"
#include "support/trace_capture.h"
#include "unit/trc/trace_file_util.h"

namespace {

class Queue : public ZTSTD::TraceQueueSink {
public:
    long AddRef() override { return ++m_nRefs; }
    long Release() override { return --m_nRefs; }
    void Write(int nLevel, const wchar_t* szwText) override { m_vecLines.push_back({nLevel, szwText}); }
    void Flush() override { ++m_nFlushes; }

    long m_nRefs = 1;
    int m_nFlushes = 0;
    std::vector<std::pair<int, std::wstring>> m_vecLines;
};

TEST_F(TraceFileTest, QueueSinkTakesEveryLineInsteadOfTheFile) {
    Queue queue;
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    pTracer->SetQueueSink(&queue);
    const std::wstring wstrFile = PathOf(L"q.log");
    pTracer->StartTraceFile(2, wstrFile.c_str());
    ZTSTDTRC::Trace(2, L"TST", L"queued");
    pTracer->StartTraceFile(0, nullptr);
    pTracer->SetQueueSink(nullptr);

    // Every start ends the tracing before it (a closing line and a flush
    // for the queue) and hands the queue the header and blocks.
    const auto& lines = queue.m_vecLines;
    size_t nHeader = lines.size(), nQueued = lines.size(), nClosed = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (nHeader == lines.size() && lines[i].second.find(L". Started ") != std::wstring::npos)
            nHeader = i;
        if (TextAfterPrefix(lines[i].second) == L"queued") {
            nQueued = i;
            EXPECT_EQ(2, lines[i].first);
        }
        if (i > nQueued && nClosed == lines.size() && lines[i].second.find(L"). Closed - ") != std::wstring::npos)
            nClosed = i;
    }
    ASSERT_LT(nHeader + 3, lines.size());
    EXPECT_EQ(0u, lines[nHeader + 1].second.find(L"System: "));
    EXPECT_EQ(L"Environment:", lines[nHeader + 2].second);
    EXPECT_LT(nHeader, nQueued);
    EXPECT_LT(nClosed, lines.size());
    EXPECT_EQ(2, queue.m_nFlushes);
    EXPECT_EQ(1, queue.m_nRefs);  // the tracer gave its reference back
    EXPECT_TRUE(ReadLines(wstrFile).empty());  // nothing went to the file
}

TEST_F(TraceFileTest, SizeLimitAlternatesThePartFiles) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    const std::wstring wstrPart1 = PathOf(L"rot.part1.log");
    const std::wstring wstrPart2 = PathOf(L"rot.part2.log");
    pTracer->StartTraceFile(1, wstrPart1.c_str());
    pTracer->SetSizeLimit(4000, true);
    for (int i = 0; i < 60; ++i)
        ZTSTDTRC::Trace(1, L"TST", L"rotating line %d with some text to fill the part", i);
    const std::wstring wstrCurrent = pTracer->GetFileName();
    pTracer->StartTraceFile(0, nullptr);

    const std::vector<std::wstring> part1 = ReadLines(wstrPart1);
    const std::vector<std::wstring> part2 = ReadLines(wstrPart2);
    ASSERT_FALSE(part1.empty());
    ASSERT_FALSE(part2.empty());
    EXPECT_TRUE(wstrCurrent == wstrPart1 || wstrCurrent == wstrPart2) << wstrCurrent;
    for (const std::vector<std::wstring>* pPart : {&part1, &part2}) {
        EXPECT_EQ(0u, pPart->front().find(L"================================= Trace Log File. Pid="));
        EXPECT_NE(std::wstring::npos, pPart->back().find(L"). Closed - "));
    }
    // A rotated part starts again from its header: no part grows far past the limit.
    EXPECT_LT(ReadBytes(wstrPart1).size(), 8000u);
    EXPECT_LT(ReadBytes(wstrPart2).size(), 8000u);
}

}  // namespace
