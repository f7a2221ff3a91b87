/*
 * Drives the handler for busy-server events and checks that like events are gathered into one
 * block in a timeout store, which becomes one report when the store lets it go. A test sends
 * events through OnServerBusyHandler, moves the fake store's clock with Advance, then reads the
 * store's keys, the recorded reports or the captured traces. The fixture's reporter is set as the
 * process-wide one, so a test that puts another in its place must restore it. Failures inside the
 * handler do not come out as exceptions; they are seen as traces carrying an error code.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "std/hstd/ztusageguards.h"
#include "std/rpt/ztbusyhandler.h"
#include "std/rpt/ztreport.h"
#include "std/rpt/ztreporter.h"
#include "support/fake_timeout_store.h"
#include "support/framework_up.h"
#include "support/recording_reporter.h"
#include "support/trace_capture.h"

namespace {

using Handler = ZTSTD::CPointer<ZTSTD::DefServerBusyHandlerImpl>;

// This is the start of the trace's format, with %zu left unexpanded, because StartingWith compares
// formats and not the finished text.
const wchar_t kCaught[] = L"#%zu, Error was caught in";

// Diagnostic requests: counted and continued, as the crash handler would.
std::atomic<int> g_nDiagnosticRequests{0};
// Runs on the thread that raised the exception, hence the atomic counter. Answering "continue
// execution" lets the raising code go on, so a test can count the request and still check what
// follows it.
LONG CALLBACK CountDiagnosticRequest(EXCEPTION_POINTERS* pInfo) {
    // Other exceptions must be passed on. C++ throws also arrive here on Windows, and resuming one
    // would keep it from reaching its catch block.
    if (pInfo->ExceptionRecord->ExceptionCode != 0x22849FDF)
        return EXCEPTION_CONTINUE_SEARCH;
    ++g_nDiagnosticRequests;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The framework comes up before the reporter and the exception handler are installed, and TearDown
// undoes these steps in reverse order.
class BusyHandlerTest : public FrameworkUp {
protected:
    void SetUp() override {
        FrameworkUp::SetUp();
        ZTSTD_SetGlobalReporter(&m_reporter);
        m_pVectored = AddVectoredExceptionHandler(1, CountDiagnosticRequest);
        // The counter is a global and outlives each test, so it starts again from zero here.
        g_nDiagnosticRequests = 0;
    }
    void TearDown() override {
        RemoveVectoredExceptionHandler(m_pVectored);
        // m_reporter dies with the fixture, so the global pointer to it has to be cleared first.
        ZTSTD_SetGlobalReporter(nullptr);
        FrameworkUp::TearDown();
    }
    // A null pStore makes the handler use the store set with ZTTMSG_SetTimeoutStore, if there is
    // one. In a call such as MakeHandler(...)->OnServerBusyHandler(...) the returned pointer lives
    // until the end of that statement.
    Handler MakeHandler(ZTTMSG::TimeoutStore* pStore, ZTSTD::ReplacementReporter* pReplacement = nullptr) {
        return Handler(new ZTSTD::RcClassImpl<ZTSTD::DefServerBusyHandlerImpl>(pStore, pReplacement));
    }
    // The errors of a given code traced as caught.
    static size_t CaughtTraces(const TraceCapture& capture, unsigned nCode) {
        size_t n = 0;
        // Numbers are indexed by the argument's place in the trace, so slot 4 is the fifth
        // argument. The size test keeps a shorter trace from being read past its end, and the
        // comparison adds 1 or 0.
        for (const CapturedTrace& t : capture.StartingWith(kCaught))
            n += t.vecNumbers.size() > 4 && t.vecNumbers[4] == nCode;
        return n;
    }

    RecordingReporter m_reporter;
    FakeTimeoutStore m_store;
    PVOID m_pVectored = nullptr;
};

// One step of a scripted row. Event and Advance act on the handler and the store, while Reports
// and Kept check a count; the kind decides which of the other fields are read.
struct Step {
    enum Kind { Event, Advance, Reports, Kept } kind;
    const wchar_t* szwCode = L"C1";
    int nSeverity = 2;
    const wchar_t* szwDescription = L"d";
    long long nValue = 0;  // milliseconds, or the count expected
};
// The values follow the order of Step's members, so moving a member means changing these four
// helpers too.
Step E(const wchar_t* szwCode, int nSeverity, const wchar_t* szwDescription = L"d") {
    return {Step::Event, szwCode, nSeverity, szwDescription, 0};
}
// The null texts here are not read: for the kinds other than Event the switch uses nValue alone.
Step Advance(long long nMs) { return {Step::Advance, nullptr, 0, nullptr, nMs}; }
Step Reports(long long n) { return {Step::Reports, nullptr, 0, nullptr, n}; }
Step Kept(long long n) { return {Step::Kept, nullptr, 0, nullptr, n}; }

// Each row plays its steps against a clock in milliseconds. In the last row the first event comes
// at 0 and a like one at 30000, and the report is due at 60000; had the second event renewed the
// block, it would have stayed until 90000.
TEST_F(BusyHandlerTest, LikeEventsMakeOneReportPerBlock) {
    const struct {
        const char* szName;
        std::vector<Step> steps;
    } rows[] = {
        {"ten like events",
         {E(L"C1", 2, L"first"), E(L"C1", 2, L"2"), E(L"C1", 2, L"3"), E(L"C1", 2, L"4"), E(L"C1", 2, L"5"),
          E(L"C1", 2, L"6"), E(L"C1", 2, L"7"), E(L"C1", 2, L"8"), E(L"C1", 2, L"9"), E(L"C1", 2, L"10"), Kept(1),
          Advance(59999), Reports(0), Advance(1), Reports(1), Kept(0)}},
        {"another severity starts a second block",
         {E(L"C1", 2, L"first"), E(L"C1", 3), E(L"C1", 2), Kept(2), Advance(60000), Reports(2)}},
        {"another code starts a second block", {E(L"C1", 2, L"first"), E(L"C2", 2), Kept(2), Advance(60000), Reports(2)}},
        {"after the removal a new block",
         {E(L"C1", 2, L"first"), Advance(60000), Reports(1), E(L"C1", 2, L"first"), Kept(1), Advance(59999),
          Reports(1), Advance(1), Reports(2)}},
        {"a block lasts a minute from its first event",
         {E(L"C1", 2, L"first"), Advance(30000), E(L"C1", 2), Advance(30000), Reports(1)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szName);
        // A reporter and a store of its own let each row count from zero, whatever the row before
        // left behind.
        RecordingReporter reporter;
        ZTSTD_SetGlobalReporter(&reporter);
        FakeTimeoutStore store;
        Handler pHandler = MakeHandler(&store);
        for (const Step& step : row.steps) {
            switch (step.kind) {
                case Step::Event:
                    pHandler->OnServerBusyHandler(L"SUBSYS", step.szwCode, step.szwDescription, "src/file.cpp", 42,
                                                  step.nSeverity);
                    break;
                case Step::Advance: store.Advance(step.nValue); break;
                // Counts run from the start of the row, not from the last check, so a second block
                // after a removal makes this 2.
                case Step::Reports: ASSERT_EQ(static_cast<size_t>(step.nValue), reporter.Reports().size()); break;
                case Step::Kept: ASSERT_EQ(static_cast<size_t>(step.nValue), store.Keys().size()); break;
            }
        }
        // The first block to leave is the first event's (keys leave in order).
        const std::vector<RecordedReport> reports = reporter.Reports();
        // reports[0] is read below, so an empty list has to end the test here.
        ASSERT_FALSE(reports.empty());
        // The subid is the description of the block's first event. Finding 'first' shows that the
        // descriptions of later like events did not replace it.
        EXPECT_EQ(L"Administration server was unable to perform operation because of high server load: "
                  L"Subsystem: 'SUBSYS', id: 'C1', subid: 'first'. " +
                      std::wstring(ZTSTD_REPORT_DATA_MARKER) + L" src/file.cpp@42",
                  reports[0].wstrText);
        EXPECT_EQ(2, reports[0].nSeverity);
        for (const RecordedReport& report : reports) {
            EXPECT_EQ(3, report.nId);
            EXPECT_EQ(L"SUBSYS", report.wstrComponent);
            EXPECT_EQ("src/file.cpp", report.strFile);
            EXPECT_EQ(42, report.nLine);
        }
        // The row's reporter goes out of scope here, so the global pointer returns to the
        // fixture's before that.
        ZTSTD_SetGlobalReporter(&m_reporter);
    }
}

// The severity is written as a signed decimal, so -5 keeps its minus sign. Null texts become empty
// parts while their slashes stay: (null, null, 7) gives "ZTSVC_DSBH///7".
TEST_F(BusyHandlerTest, KeysNameSubsystemCodeAndSeverity) {
    Handler pHandler = MakeHandler(&m_store);
    pHandler->OnServerBusyHandler(L"S", L"code", L"d", "f", 1, -5);
    pHandler->OnServerBusyHandler(L"S", L"code", L"d", "f", 1, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"ZTSVC_DSBH/S/code/-5", L"ZTSVC_DSBH/S/code/0"}), m_store.Keys());
    EXPECT_EQ(L"ZTSVC_DSBH///7", ZTSTD::DefServerBusyHandlerImpl::BlockKey(nullptr, nullptr, 7));
}

TEST_F(BusyHandlerTest, EachEventIsTracedUnderItsSubsystem) {
    TraceCapture capture(1);
    Handler pHandler = MakeHandler(&m_store);
    pHandler->OnServerBusyHandler(L"MYSUB", L"busy", nullptr, "a.cpp", 9, 3);
    const std::vector<CapturedTrace> lines = capture.StartingWith(L"Denial of service event occured at %hs@%d");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(1, lines[0].nLevel);
    EXPECT_EQ(L"MYSUB", lines[0].wstrModule);
    // Texts and numbers share the argument places, and a place of the other sort is left empty:
    // the line number 9 is slot 1 and the severity 3 is slot 4. Slot 3 is empty because the
    // description was null.
    EXPECT_EQ((std::vector<std::wstring>{L"a.cpp", L"", L"busy", L"", L""}), lines[0].vecTexts);
    EXPECT_EQ(3u, lines[0].vecNumbers[4]);
    // An event with the code 'busy' asks for no diagnostics, unlike the one in
    // AnEmptyCodeMatchesTheEmptySetting.
    EXPECT_EQ(0, g_nDiagnosticRequests.load());
}

// The planted object sits under the very key the event will look up, but refuses the holder's
// interface. The handler then traces error 1189 and gives up on the event instead of adding a
// block over the object.
TEST_F(BusyHandlerTest, AFoundObjectThatIsNoHolderIsAnInvalidHandle) {
    struct Other : ZTTMSG::TimeoutObject {
        bool QueryInterface(const char*, void**) override { return false; }
        const char* GetInterfaceName() override { return "Other"; }
        void ZTTMSG_OnRemoved(const wchar_t*, bool) override {}
        bool ZTTMSG_RenewOnFind() override { return false; }
    };
    ZTSTD::StackRcClassImpl<Other> other;
    m_store.Plant(L"ZTSVC_DSBH/S/C/2", &other);
    TraceCapture capture(5);
    MakeHandler(&m_store)->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
    EXPECT_EQ(1u, CaughtTraces(capture, 1189));
    EXPECT_EQ(0, m_store.Adds());
    // A block kept for a minute would have left long before this time, so the empty report list
    // shows that the event started none.
    m_store.Advance(1LL << 62);
    EXPECT_TRUE(m_reporter.Reports().empty());
}

// Codes 1208 and 1224 are absorbed where the add is made and leave two traces. Code 1197 goes on
// to the handler's outer catch, which adds the third. In each case the call returns normally and
// no block is kept.
TEST_F(BusyHandlerTest, AKeyTakenMeanwhileIsDroppedOtherAddErrorsEndTheHandler) {
    const struct {
        int nCode;
        size_t nTraces;  // both traces of the add, and the catch-all's when it ends the handler
    } rows[] = {{1208, 2}, {1224, 2}, {1197, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nCode);
        FakeTimeoutStore store;
        store.FailAdds(row.nCode);
        TraceCapture capture(5);
        MakeHandler(&store)->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
        EXPECT_EQ(row.nTraces, CaughtTraces(capture, static_cast<unsigned>(row.nCode)));
        EXPECT_TRUE(store.Keys().empty());
    }
}

// Eight threads look up the same absent key at about the same moment, and their adds may collide.
// However they interleave, one block must remain.
TEST_F(BusyHandlerTest, ThreadsMissingTogetherMakeOneBlock_Stress) {
    Handler pHandler = MakeHandler(&m_store);
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> bGo{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                // The threads wait for the flag so that they start together; without it the first
                // might finish before the last was created.
                while (!bGo)
                    std::this_thread::yield();
                pHandler->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
            });
        bGo = true;
        // Joining comes before the ASSERTs, because these return from the test and destroying a
        // joinable std::thread ends the process.
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(1u, m_store.Keys().size());
        // Emptying the store makes the key absent again for the next round. The reports add up
        // over the rounds, from 1 after the first to 20 after the last.
        m_store.Advance(60000);
        ASSERT_EQ(static_cast<size_t>(round + 1), m_reporter.Reports().size());
    }
}

// Five events of severity 2 and one of severity 3 make two blocks, hence two calls of Report and
// nothing for the global reporter. The handler is released before the minute is over, so the
// blocks must reach the replacement without it.
TEST_F(BusyHandlerTest, TheReplacementReporterReportsOncePerBlock) {
    struct Replacement : ZTSTD::ReplacementReporter {
        bool QueryInterface(const char*, void**) override { return false; }
        void Report() override { ++nReports; }
        int nReports = 0;
    };
    // Declared outside the inner scope because it is called during Advance, after the handler's
    // pointer is gone.
    ZTSTD::StackRcClassImpl<Replacement> replacement;
    {
        Handler pHandler = MakeHandler(&m_store, &replacement);
        for (int i = 0; i < 5; ++i)
            pHandler->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
        pHandler->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 3);
    }
    m_store.Advance(60000);
    EXPECT_EQ(2, replacement.nReports);
    EXPECT_TRUE(m_reporter.Reports().empty());
}

TEST_F(BusyHandlerTest, WithoutAnyStoreTheHandlerOnlyTraces) {
    TraceCapture capture(5);
    MakeHandler(nullptr)->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
    // The lack of a store is traced as error 1185, and the event itself is still traced.
    EXPECT_EQ(1u, CaughtTraces(capture, 1185));
    EXPECT_EQ(1u, capture.StartingWith(L"Denial of service event occured").size());

    // A process that provides a store has its events kept there.
    ZTTMSG_SetTimeoutStore(&m_store);
    MakeHandler(nullptr)->OnServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
    // The setting is process-wide and m_store belongs to the fixture, so it is cleared before the
    // store can go away.
    ZTTMSG_SetTimeoutStore(nullptr);
    EXPECT_EQ(1u, m_store.Keys().size());
}

TEST_F(BusyHandlerTest, AnEmptyCodeMatchesTheEmptySetting) {
    TraceCapture capture(1);
    Handler pHandler = MakeHandler(&m_store);
    pHandler->OnServerBusyHandler(L"MON", L"", L"went wrong", "m.cpp", 77, 1);
    // The test gets this far because CountDiagnosticRequest lets execution continue after the
    // request.
    EXPECT_EQ(1, g_nDiagnosticRequests.load());
    // Taken before the clock moves, so this list holds just the report made at once, without the
    // block's.
    std::vector<RecordedReport> reports = m_reporter.Reports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(L"Monitored subsystem exception. Subsystem='MON', Code='', Descr='went wrong', file='m.cpp', line='77'",
              reports[0].wstrText);
    EXPECT_EQ(-1, reports[0].nId);
    EXPECT_EQ(L"ZTSVC_DSBH", reports[0].wstrComponent);
    // The file and line are those of the code that reports. The event's own position, m.cpp and
    // 77, appears in the text instead.
    EXPECT_EQ("std/rpt/defbusyhandler", reports[0].strFile);
    EXPECT_EQ(259, reports[0].nLine);
    EXPECT_EQ(4, reports[0].nSeverity);
    // The event also starts a block.
    EXPECT_EQ((std::vector<std::wstring>{L"ZTSVC_DSBH/MON//1"}), m_store.Keys());
    m_store.Advance(60000);
    // One report made at once and one from the block that has now left.
    EXPECT_EQ(2u, m_reporter.Reports().size());
}

// The two direct calls of ServerBusyHandler, before Register and after Unregister, each leave the
// "uninitialized" trace.
TEST_F(BusyHandlerTest, TheEntryWithoutARegisteredHandlerOnlyTraces) {
    TraceCapture capture(4);
    const wchar_t kUninitialised[] = L"%hs: Attempt to call uninitialized OnServerBusyHandler";
    ZTSTD::DefServerBusyHandlerImpl::ServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
    ZTSTD::DefServerBusyHandlerImpl::Register();
    EXPECT_TRUE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"d", "f", 1, 2));
    // Registration is shared by the whole process, so it is undone within the test.
    ZTSTD::DefServerBusyHandlerImpl::Unregister();
    // With no handler registered this gives false and adds no "uninitialized" trace, which is why
    // two lines are expected below and not three.
    EXPECT_FALSE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"d", "f", 1, 2));
    ZTSTD::DefServerBusyHandlerImpl::ServerBusyHandler(L"S", L"C", L"d", "f", 1, 2);
    const std::vector<CapturedTrace> lines = capture.StartingWith(kUninitialised);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(4, lines[0].nLevel);
    EXPECT_EQ(L"ZTSVC_DSBH", lines[0].wstrModule);
    EXPECT_EQ(L"ZTSTD::DefServerBusyHandlerImpl::ServerBusyHandler", lines[0].vecTexts[0]);
    // Only the registered handler's one call traced the event (and its missing store).
    EXPECT_EQ(1u, capture.StartingWith(L"Denial of service event occured").size());
    EXPECT_TRUE(m_reporter.Reports().empty());
}

TEST_F(BusyHandlerTest, TheHolderReportsTheFirstEventWithTheMarker) {
    TraceCapture capture(4);
    ZTSTD::CPointer<ZTSTD::EventsHolder> pHolder =
        ZTSTD::CreateEventsHolder(L"SUB", L"code", L"descr", "x.cpp", 5, 2);
    EXPECT_STREQ("ZTSTD::EventsHolder", pHolder->GetInterfaceName());
    // Being found does not renew the holder, which is why a block's minute runs from its first
    // event.
    EXPECT_FALSE(pHolder->ZTTMSG_RenewOnFind());
    void* pAsked = nullptr;
    EXPECT_TRUE(pHolder->QueryInterface("ZTSTD::EventsHolder", &pAsked));
    // A granted QueryInterface hands out a reference of its own, which has to be released; pHolder
    // keeps the holder alive.
    static_cast<ZTSTD::EventsHolder*>(pAsked)->Release();
    // Leaving the store is what triggers the report, so calling this directly needs neither a
    // store nor a clock.
    pHolder->ZTTMSG_OnRemoved(L"key", true);
    const std::wstring wstrExpected =
        L"Administration server was unable to perform operation because of high server load: Subsystem: 'SUB', "
        L"id: 'code', subid: 'descr'. " +
        std::wstring(ZTSTD_REPORT_DATA_MARKER) + L" x.cpp@5";
    ASSERT_EQ(1u, m_reporter.Reports().size());
    EXPECT_EQ(wstrExpected, m_reporter.Reports()[0].wstrText);
    const std::vector<CapturedTrace> lines = capture.StartingWith(L"Reporting events block: description=%ls");
    ASSERT_EQ(1u, lines.size());
    // The trace carries the same text as the report, marker and position included.
    EXPECT_EQ(wstrExpected, lines[0].vecTexts[0]);
}

}  // namespace
