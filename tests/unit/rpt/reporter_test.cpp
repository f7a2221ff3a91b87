// The event-log reporter through a recording sink in front of the real
// ReportEventW: what each report becomes (type, category, id, message, data),
// what is traced, and when nothing is reported at all.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "std/hstd/ztinit.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztreporter.h"
#include "tests/support/trace_capture.h"
#include "tests/unit/rpt/eventlog_recorder.h"

namespace {

// Must stay above kRows, which is built from it: globals of one source file are initialized in the
// order they are written.
const std::wstring kMarker = ZTSTD_REPORT_DATA_MARKER;

// The framework has to be running before the event-log reporter is set up, and the reporter is
// destroyed before the framework stops.
class ReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTSTD_Initialize();
        ZTSTD::SetupGlobalReporter(L"ztcorvanta");
    }
    void TearDown() override {
        ZTSTD_DestroyGlobalReporter();
        ZTSTD_Deinitialize();
    }
};

// The first members are the arguments of ZTSTD_Report; those from nTraceLevel on are what must
// come out.
struct ReportRow {
    const char* szName;
    std::wstring wstrText;
    int nId;
    const wchar_t* szwComponent;
    const char* szFile;
    int nLine;
    int nSeverity;
    // expected
    int nTraceLevel;
    WORD wType;
    WORD wCategory;
    DWORD dwEventId;
    std::wstring wstrMessage;
    std::wstring wstrData;
};

// Severities 1 to 4 give info, warning, error and error, with category 2 for 4 alone; 0 and 9 fall
// back to success and trace level 4. The id part is left out for -1, 0 and 1. The message ends at
// the first marker, and later markers are dropped: with M as the marker, "aMbMcM" and id 2 give
// message "a" and data "bc; [X][ID=2]".
const std::vector<ReportRow> kRows = {
    {"plain warning, id 1", L"disk low", 1, L"ZTSTD", nullptr, 0, 2, 2, EVENTLOG_WARNING_TYPE, 1, 1, L"disk low",
     L"[ZTSTD]"},
    {"id 7 with a file", L"disk low", 7, L"ZTSTD", "std/a.cpp", 10, 3, 1, EVENTLOG_ERROR_TYPE, 1, 7, L"disk low",
     L"[ZTSTD][ID=7] std/a.cpp@10"},
    {"id -1 is event 3, no id part", L"started", -1, L"ZTSTD", "b.cpp", 5, 1, 3, EVENTLOG_INFORMATION_TYPE, 1, 3,
     L"started", L"[ZTSTD] b.cpp@5"},
    {"id 0 and an empty file", L"x", 0, L"C", "", 9, 4, 1, EVENTLOG_ERROR_TYPE, 2, 0, L"x", L"[C]"},
    {"text with the marker", L"Failed" + kMarker + L"details", 0, L"ombrel", nullptr, 0, 4, 1, EVENTLOG_ERROR_TYPE,
     2, 0, L"Failed", L"details; [ombrel]"},
    {"later markers removed", L"a" + kMarker + L"b" + kMarker + L"c" + kMarker, 2, L"X", nullptr, 0, 9, 4,
     EVENTLOG_SUCCESS, 1, 2, L"a", L"bc; [X][ID=2]"},
    {"text starting with the marker", kMarker + L"only data", 1, L"X", nullptr, 0, 0, 4, EVENTLOG_SUCCESS, 1, 1, L"",
     L"only data; [X]"},
    {"no component", L"t", 1, nullptr, nullptr, 0, 2, 2, EVENTLOG_WARNING_TYPE, 1, 1, L"t", L"[]"},
};

TEST_F(ReporterTest, EachReportBecomesOneEventAndTwoTraces) {
    for (const ReportRow& row : kRows) {
        SCOPED_TRACE(row.szName);
        // A recorder and a capture for each row, so the counts of one below belong to this report
        // alone.
        EventLogRecorder recorder;
        TraceCapture capture(7);
        EXPECT_TRUE(ZTSTD_Report(row.wstrText.c_str(), row.nId, row.szwComponent, row.szFile, row.nLine,
                                 row.nSeverity));
        const std::vector<RecordedEvent> events = recorder.Events();
        ASSERT_EQ(1u, events.size());
        const RecordedEvent& event = events[0];
        EXPECT_EQ(row.wType, event.wType);
        EXPECT_EQ(row.wCategory, event.wCategory);
        EXPECT_EQ(row.dwEventId, event.dwEventId);
        EXPECT_FALSE(event.bUser);
        ASSERT_EQ(1u, event.vecStrings.size());
        EXPECT_EQ(row.wstrMessage, event.vecStrings[0]);
        // UTF-16 without a terminator.
        EXPECT_EQ(row.wstrData.size() * 2, event.vecData.size());
        EXPECT_EQ(row.wstrData, EventLogRecorder::DataText(event));
        EXPECT_TRUE(event.bSystemResult);

        // This trace goes out under the report's own component, with an empty module when the
        // component is null. It holds the full text, marker included, unlike the event's message.
        const std::vector<CapturedTrace> withPosition = capture.StartingWith(L"%ls\n\t%hs@%d");
        ASSERT_EQ(1u, withPosition.size());
        EXPECT_EQ(row.nTraceLevel, withPosition[0].nLevel);
        EXPECT_EQ(row.szwComponent ? row.szwComponent : L"", withPosition[0].wstrModule);
        EXPECT_EQ(row.wstrText, withPosition[0].vecTexts[0]);
        // Searched by hand because the prefix "%ls" would also match the format of the trace with
        // the position.
        std::vector<CapturedTrace> plain;
        for (const CapturedTrace& t : capture.m_vecCalls)
            if (t.wstrFormat == L"%ls" && t.wstrModule == L"ZTSVC")
                plain.push_back(t);
        ASSERT_EQ(1u, plain.size());
        EXPECT_EQ(row.nTraceLevel, plain[0].nLevel);
        EXPECT_EQ(row.wstrText, plain[0].vecTexts[0]);
    }
}

// The short forms take no position from their caller, so the data names the place in the header
// where each one is written. They pass no component either, which leaves the empty brackets in
// "[][ID=5]".
TEST_F(ReporterTest, ShortFormsGiveTheirSeverityAndTheHeadersPosition) {
    struct FormRow {
        void (ZTSTD::Reporter::*pForm)(const wchar_t*, uint32_t);
        WORD wType;
        WORD wCategory;
        const wchar_t* szwPosition;
    };
    const FormRow rows[] = {
        {&ZTSTD::Reporter::ReportError2, EVENTLOG_ERROR_TYPE, 2, L"include\\std/rpt/reporter_intrenal@84"},
        {&ZTSTD::Reporter::ReportError, EVENTLOG_ERROR_TYPE, 1, L"include\\std/rpt/reporter_intrenal@89"},
        {&ZTSTD::Reporter::ReportInfo, EVENTLOG_INFORMATION_TYPE, 1, L"include\\std/rpt/reporter_intrenal@94"},
        {&ZTSTD::Reporter::ReportWarning, EVENTLOG_WARNING_TYPE, 1, L"include\\std/rpt/reporter_intrenal@99"},
    };
    for (const FormRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.szwPosition)));
        EventLogRecorder recorder;
        (ZTSTD_GetGlobalReporter()->*row.pForm)(L"short", 5);
        const std::vector<RecordedEvent> events = recorder.Events();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(row.wType, events[0].wType);
        EXPECT_EQ(row.wCategory, events[0].wCategory);
        EXPECT_EQ(5u, events[0].dwEventId);
        EXPECT_EQ(L"short", events[0].vecStrings[0]);
        EXPECT_EQ(std::wstring(L"[][ID=5] ") + row.szwPosition, EventLogRecorder::DataText(events[0]));
    }
}

// The failed write is raised and caught inside the reporter's own Report, so ZTSTD_Report sees a
// normal return and still gives true.
TEST_F(ReporterTest, AFailingWriteIsTracedAsCaughtAndTheReportStillCounts) {
    EventLogRecorder recorder(true);
    TraceCapture capture(7);
    EXPECT_TRUE(ZTSTD_Report(L"lost", 1, L"ZTSTD", nullptr, 0, 3));
    EXPECT_EQ(1u, recorder.Events().size());
    std::vector<int> levels;
    for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in ")) {
        if (t.vecTexts[1] != L"ZTSTD::DefaultGlobalReporterImpl::Report")
            continue;  // the raise's own trace
        EXPECT_EQ(1181u, t.vecNumbers[4]);
        // Slot 4 holds the framework's error code and slot 5 the system's error, as the recorder
        // set it.
        EXPECT_EQ(static_cast<unsigned>(ERROR_ACCESS_DENIED), t.vecNumbers[5]);
        EXPECT_EQ(L"std/rpt/globalreporter", t.vecTexts[8]);
        EXPECT_EQ(287u, t.vecNumbers[9]);
        levels.push_back(t.nLevel);
    }
    // The catch traces the same error twice, at level 5 and then at level 4.
    EXPECT_EQ((std::vector<int>{5, 4}), levels);
}

// A reporter whose errors reach ZTSTD_Report itself.
class ThrowingReporter : public ZTSTD::Reporter {
public:
    void Report(const wchar_t*, int32_t, const wchar_t*, const char*, int, int) override {
        throw std::runtime_error("reporter broke");
    }
};

// Here the exception leaves Report, so ZTSTD_Report catches it, traces it as error 1182 and gives
// false. The second trace is at level 1, against level 4 for an error the reporter handles itself.
TEST_F(ReporterTest, AnErrorOfTheReporterIsCaughtAndGivesFalse) {
    ThrowingReporter reporter;
    ZTSTD_SetGlobalReporter(&reporter);
    TraceCapture capture(7);
    EXPECT_FALSE(ZTSTD_Report(L"x", 1, L"ZTSTD", nullptr, 0, 2));
    std::vector<int> levels;
    for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in ")) {
        EXPECT_EQ(L"ZTSTD_Report", t.vecTexts[1]);
        EXPECT_EQ(1182u, t.vecNumbers[4]);
        levels.push_back(t.nLevel);
    }
    EXPECT_EQ((std::vector<int>{5, 1}), levels);
    // The reporter is a local object, so the global pointer is cleared before it goes out of
    // scope.
    ZTSTD_SetGlobalReporter(nullptr);
}

// Uses no fixture, because the test starts and stops the framework itself. A report needs both a
// running framework and a reporter: of the first three calls, just the third gets through.
TEST(ReporterLife, NothingIsReportedBeforeTheStartOrAfterTheStop) {
    EventLogRecorder recorder;
    TraceCapture capture(7);
    EXPECT_FALSE(ZTSTD_Report(L"too early", 1, L"ZTSTD", nullptr, 0, 2));
    ZTSTD_Initialize();
    EXPECT_FALSE(ZTSTD_Report(L"no reporter yet", 1, L"ZTSTD", nullptr, 0, 2));
    ZTSTD::SetupGlobalReporter(L"ztcorvanta");
    EXPECT_TRUE(ZTSTD_Report(L"in time", 1, L"ZTSTD", nullptr, 0, 2));
    // The framework's stop takes the reporters down by itself.
    ZTSTD_Deinitialize();
    EXPECT_EQ(nullptr, ZTSTD_GetGlobalReporter());
    EXPECT_FALSE(ZTSTD_Report(L"too late", 1, L"ZTSTD", nullptr, 0, 2));
    const std::vector<RecordedEvent> events = recorder.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(L"in time", events[0].vecStrings[0]);
    // Refused reports must leave no trace either: "too " would match both "too early" and "too
    // late". A trace without texts counts as not matching.
    for (const CapturedTrace& t : capture.m_vecCalls)
        EXPECT_EQ(std::wstring::npos, t.vecTexts.empty() ? std::wstring::npos : t.vecTexts[0].find(L"too "))
            << testing::PrintToString(t.vecTexts[0]);
    // A new start has no reporter until one is set up again.
    ZTSTD_Initialize();
    // The reporter set up in the first run does not carry over into the second.
    EXPECT_FALSE(ZTSTD_Report(L"restarted", 1, L"ZTSTD", nullptr, 0, 2));
    ZTSTD_Deinitialize();
}

// The second set-up is made without destroying the first reporter in between.
TEST(ReporterLife, ASecondSetUpReplacesTheEventLogReporter) {
    ZTSTD_Initialize();
    ZTSTD::SetupGlobalReporter(L"ztcorvanta");
    ZTSTD::Reporter* pFirst = ZTSTD_GetGlobalReporter();
    ZTSTD::SetupGlobalReporter(L"ztcorvanta_other");
    EXPECT_NE(nullptr, ZTSTD_GetGlobalReporter());
    // pFirst may point to a destroyed reporter by now, so it is compared and not called.
    EXPECT_NE(pFirst, ZTSTD_GetGlobalReporter());
    EventLogRecorder recorder;
    EXPECT_TRUE(ZTSTD_Report(L"to the second", 1, L"ZTSTD", nullptr, 0, 2));
    // One event for one report shows that the first reporter no longer writes alongside the
    // second.
    EXPECT_EQ(1u, recorder.Events().size());
    ZTSTD_Deinitialize();
}

}  // namespace
