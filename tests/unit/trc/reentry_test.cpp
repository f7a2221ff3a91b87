// Trace calls that arrive while a line is being built or written, and the
// part-file rotation that runs inside the line writer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/trc/trace.h"
#include "tests/driver/child_process.h"
#include "support/trace_capture.h"
#include "unit/trc/trace_file_util.h"

namespace {

// The texts of the prefixed lines of a trace file (header and blocks left out).
std::vector<std::wstring> TracedTexts(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> texts;
    for (const std::wstring& wstrLine : lines)
        if (TracePrefixLength(wstrLine))
            texts.push_back(TextAfterPrefix(wstrLine));
    return texts;
}

size_t CountContaining(const std::vector<std::wstring>& lines, const wchar_t* szwPart) {
    size_t n = 0;
    for (const std::wstring& wstrLine : lines)
        n += wstrLine.find(szwPart) != std::wstring::npos;
    return n;
}

TEST_F(TraceFileTest, RotationOfAnUnmarkedNameFailsOneAssertionAndGoesOnInSmallParts) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    const std::wstring wstrPlain = PathOf(L"plain.log");
    pTracer->StartTraceFile(1, wstrPlain.c_str());
    int nFailures = 0;
    try {
        pTracer->SetSizeLimit(2000, true);
    } catch (ZTERR::Error* pCaught) {
        ZTSTD::CPointer<ZTERR::Error> pError(pCaught);
        EXPECT_EQ(1198, pError->GetId());
        ++nFailures;
    }
    EXPECT_EQ(1, nFailures);
    for (int i = 0; i < 1000; ++i)
        ZTSTDTRC::Trace(1, L"TST", L"line %d after the failed check", i);
    const std::wstring wstrCurrent = pTracer->GetFileName();
    pTracer->StartTraceFile(0, nullptr);

    // The check failed once, before any line was written under the limit.
    const std::vector<std::wstring> plain = ReadLines(wstrPlain);
    EXPECT_EQ(1u, CountContaining(plain, L"Error was caught in ZTERR_throwError"));
    EXPECT_EQ(1u, CountContaining(plain, L"1198/0x0"));
    EXPECT_LT(TracedTexts(plain).size(), 20u);  // the first rotation left it soon after the limit
    // The parts are the name with a mark added, each a few kilobytes.
    const std::wstring wstrPart1 = PathOf(L"plain.part1.log");
    const std::wstring wstrPart2 = PathOf(L"plain.part2.log");
    EXPECT_TRUE(wstrCurrent == wstrPart1 || wstrCurrent == wstrPart2) << wstrCurrent;
    size_t nLastLines = 0;
    for (const std::wstring& wstrPart : {wstrPart1, wstrPart2}) {
        EXPECT_LT(ReadBytes(wstrPart).size(), 4500u);
        const std::vector<std::wstring> part = ReadLines(wstrPart);
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(0u, part.front().find(L"================================= Trace Log File. Pid="));
        EXPECT_EQ(0u, CountContaining(part, L"Error"));
        for (const std::wstring& wstrText : TracedTexts(part)) {
            int n = -1;
            EXPECT_EQ(1, swscanf(wstrText.c_str(), L"line %d after the failed check", &n)) << wstrText;
            nLastLines += n == 999;
        }
    }
    // The last line is in one of the parts (the current one, or the one
    // before when it was the line that passed the limit).
    EXPECT_EQ(1u, nLastLines);
}

// Traces from inside the line writer, as a rotation's helpers or a sink would.
class NestingSink : public ZTSTD::TraceLineSink {
public:
    void OnTrace(int, const wchar_t*, const wchar_t*, const ZTSTDTRC::TraceArgs&) override {}
    void OnLine(int, const wchar_t*) override {
        ++m_nLines;
        ZTSTDTRC::Trace(1, L"NEST", L"nested call %d", m_nLines);
    }
    void OnFlush() override { ZTSTDTRC::Trace(1, L"NEST", L"nested in a flush"); }
    int m_nLines = 0;
};

TEST_F(TraceFileTest, TraceCallFromInsideTheLineWriterIsDroppedAndLinesStayWhole) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    const std::wstring wstrFile = PathOf(L"nested.log");
    pTracer->StartTraceFile(1, wstrFile.c_str());
    NestingSink sink;
    pTracer->SetLineSink(&sink);
    const std::wstring wstrLong(10000, L'x');
    ZTSTDTRC::Trace(1, L"TST", L"outer %d", 1);
    ZTSTDTRC::Trace(1, L"TST", L"%ls", wstrLong.c_str());
    ZTSTDTRC::Trace(1, L"TST", L"outer %d", 2);
    pTracer->SetLineSink(nullptr);
    pTracer->StartTraceFile(0, nullptr);

    EXPECT_EQ(5, sink.m_nLines);
    const std::vector<std::wstring> texts = TracedTexts(ReadLines(wstrFile));
    ASSERT_EQ(5u, texts.size());
    EXPECT_EQ(L"outer 1", texts[0]);
    std::wstring wstrJoined;
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(std::wstring::npos, texts[i].find_first_not_of(L'x')) << i;
        wstrJoined += texts[i];
    }
    EXPECT_EQ(wstrLong, wstrJoined);
    EXPECT_EQ(L"outer 2", texts[4]);
}

// An extra file with a size limit lives as long as its process: the rotation
// runs in a child. The tracer expands the parts' folder itself, untraced, so
// the main file holds exactly the lines written.
TEST_F(TraceFileTest, ExtraFileRotatesIntoSmallPartsAndEveryLineStaysWhole) {
    const std::wstring wstrMain = PathOf(L"main.log");
    const std::wstring wstrBase = L"trcextra-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    const std::wstring wstrExtra = PathOf(wstrBase.c_str());
    wchar_t szwTemp[MAX_PATH] = {};
    ASSERT_NE(0u, ExpandEnvironmentStringsW(L"%WINDIR%\\Temp\\", szwTemp, MAX_PATH));
    const std::wstring wstrPart1 = szwTemp + wstrBase + L".part1";
    const std::wstring wstrPart2 = szwTemp + wstrBase + L".part2";
    const auto exitCode = agentdrv::RunToExit(
        L"trc_rotation_child.exe", agentdrv::QuoteArgument(wstrMain) + L" " + agentdrv::QuoteArgument(wstrExtra));
    const std::string part1 = ReadBytes(wstrPart1);
    const std::string part2 = ReadBytes(wstrPart2);
    const std::vector<std::wstring> part1Lines = ReadLines(wstrPart1);
    DeleteFileW(wstrPart1.c_str());
    DeleteFileW(wstrPart2.c_str());
    ASSERT_EQ(std::optional<DWORD>(0), exitCode);

    // The main file took every line whole.
    const std::vector<std::wstring> texts = TracedTexts(ReadLines(wstrMain));
    std::vector<std::wstring> expected;
    for (int i = 0; i < 300; ++i)
        expected.push_back(L"extra line " + std::to_wstring(i) + L" with some text to fill the part");
    EXPECT_EQ(expected, texts);
    // The extra file and its parts stay near the limit.
    EXPECT_LT(ReadBytes(wstrExtra).size(), 4500u);
    EXPECT_FALSE(part1.empty());
    EXPECT_FALSE(part2.empty());
    EXPECT_LT(part1.size(), 4500u);
    EXPECT_LT(part2.size(), 4500u);
    ASSERT_FALSE(part1Lines.empty());
    EXPECT_EQ(0u, part1Lines.front().find(L"================================= Trace Log File. Pid="));
}

}  // namespace
