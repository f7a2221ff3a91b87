/*
 * Checks SocketReporter as a link in a chain: it sends each report to a collector and then
 * forwards it to the reporter that was global when it was constructed. The fixture puts a
 * recording reporter in that place first, so both destinations can be inspected. Constructing a
 * SocketReporter does not make it global; a test does that itself, and the destructor then gives
 * the place back.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztllsuffix.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztsocketline.h"
#include "std/rpt/ztsocketreporter.h"
#include "support/collector.h"
#include "support/framework_up.h"
#include "support/recording_reporter.h"
#include "support/trace_capture.h"

namespace {

using testsupport::Collector;

class SocketReporterTest : public FrameworkUp {
protected:
    // The framework comes up before the recorder is installed, and the recorder is in place before
    // a test body constructs its SocketReporter, which remembers it as Previous().
    void SetUp() override {
        FrameworkUp::SetUp();
        ZTSTD_SetGlobalReporter(&m_previous);
    }
    void TearDown() override {
        // The global pointer is cleared while m_previous still exists, so it never points to a
        // destroyed recorder.
        ZTSTD_SetGlobalReporter(nullptr);
        FrameworkUp::TearDown();
    }
    RecordingReporter m_previous;
};

TEST_F(SocketReporterTest, EachReportGoesToTheCollectorAndThenToThePreviousReporter) {
    Collector collector(L"normal");
    {
        ZTGSR::SocketReporter reporter(L"ztcorvanta_A", {"127.0.0.1", collector.Port()});
        EXPECT_EQ(&m_previous, reporter.Previous());
        ZTSTD_SetGlobalReporter(&reporter);
        EXPECT_TRUE(ZTSTD_Report(L"one", 7, L"COMP", "file.cpp", 12, 2));
        EXPECT_TRUE(ZTSTD_Report(L"two\n", -1, L"COMP", nullptr, 0, 4));
        EXPECT_EQ(&reporter, ZTSTD_GetGlobalReporter());
    }
    // The destructor handed the place back.
    EXPECT_EQ(&m_previous, ZTSTD_GetGlobalReporter());
    const std::vector<std::string> lines = collector.WaitForLines(2);
    ASSERT_EQ(2u, lines.size());
    // The two lines may arrive in either order, so each is searched for. The recorder is called in
    // turn, and its reports can be checked by index.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     ZTGSR::BuildReportLine(L"one", 7, L"ztcorvanta_A", 2)));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     ZTGSR::BuildReportLine(L"two\n", -1, L"ztcorvanta_A", 4)));
    const std::vector<RecordedReport> reports = m_previous.Reports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(L"one", reports[0].wstrText);
    EXPECT_EQ(7, reports[0].nId);
    EXPECT_EQ(L"COMP", reports[0].wstrComponent);
    EXPECT_EQ("file.cpp", reports[0].strFile);
    EXPECT_EQ(12, reports[0].nLine);
    EXPECT_EQ(2, reports[0].nSeverity);
    EXPECT_EQ(-1, reports[1].nId);
}

TEST_F(SocketReporterTest, WithoutAnAddressItOnlyForwards) {
    TraceCapture capture(1);
    {
        // The port is filled in but the address is empty, and that alone must prevent a
        // connection. The port still shows up in the trace as vecTexts[1].
        ZTGSR::SocketReporter reporter(L"ztcorvanta", {"", "1234"});
        reporter.Report(L"forwarded", 3, L"C", nullptr, 0, 1);
    }
    EXPECT_EQ(1u, m_previous.Reports().size());
    const std::vector<CapturedTrace> lines = capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Address is:");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"1234", lines[0].vecTexts[1]);
    EXPECT_TRUE(capture.StartingWith(L"[ZTGSR] SocketReporter::Connect").empty());
}

TEST_F(SocketReporterTest, WithoutAReporterToHandBackThePlaceIsCleared) {
    ZTSTD_SetGlobalReporter(nullptr);
    {
        // With no global reporter at construction there is nothing to forward to, so the
        // destructor leaves null behind and ZTSTD_Report returns false.
        ZTGSR::SocketReporter reporter(L"ztcorvanta", {"", ""});
        ZTSTD_SetGlobalReporter(&reporter);
    }
    EXPECT_EQ(nullptr, ZTSTD_GetGlobalReporter());
    EXPECT_FALSE(ZTSTD_Report(L"nobody", 1, L"C", nullptr, 0, 1));
}

// The settings come from section "VMQ", read once at construction. An
// instance suffix of the test's own keeps other test programs off them.
TEST_F(SocketReporterTest, TheTargetComesFromTheSettingsReadOnce) {
    Collector collector(L"normal");
    const std::wstring wstrSuffix = L"sockrpt" + std::to_wstring(GetCurrentProcessId());
    // The suffix is set before the flags object and the reporter are made, so that both use the
    // same settings; it is reset once the storage is removed.
    ZTSTD::SetLlSuffix(wstrSuffix.c_str());
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags = ZTSTD_CreateCoreConfigFlags0(L"VMQ");
    pFlags->SaveFlag(L"target_address", L"127.0.0.1");
    // The port is plain digits, so widening it character by character is enough.
    pFlags->SaveFlag(L"target_port", std::wstring(collector.Port().begin(), collector.Port().end()).c_str());
    {
        ZTGSR::SocketReporter reporter(L"inst");
        pFlags->SaveFlag(L"target_address", L"");  // read once: the change waits for the next start
        reporter.Report(L"configured", 2, L"C", nullptr, 0, 3);
    }
    EXPECT_TRUE(pFlags->RemoveStorage());
    ZTSTD::SetLlSuffix(L"");
    EXPECT_EQ(std::vector<std::string>{ZTGSR::BuildReportLine(L"configured", 2, L"inst", 3)},
              collector.WaitForLines(1));
}

}  // namespace
