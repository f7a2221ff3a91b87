/*
 * Sends reports over loopback TCP to a Collector opened in a named mode, and checks both ends: the
 * lines the collector gathered and the trace lines the sender wrote. The tests cover refused,
 * unresolved, stalled and slow connections, with time limits around the failing ones. Expected
 * lines are rebuilt with BuildReportLine, so these tests are about delivery and leave the format
 * aside. Each TraceCapture is created before the sends it has to count.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "std/network/ztlazy.h"
#include "std/rpt/socketconnect.h"
#include "std/rpt/ztsocketline.h"
#include "std/rpt/ztsocketreport.h"
#include "support/collector.h"
#include "support/framework_up.h"
#include "support/trace_capture.h"

namespace {

using testsupport::Collector;

class SocketReport : public FrameworkUp {
protected:
    static ZTGSR::SocketTarget At(const Collector& collector) { return {"127.0.0.1", collector.Port()}; }

    // Returns the elapsed milliseconds of one blocking SendReport. Id 5, instance ztcorvanta and
    // severity 3 are fixed here, so a test that rebuilds the expected line must use the same three
    // values.
    static ULONGLONG TimedReport(const ZTGSR::SocketTarget& target, const wchar_t* szwText) {
        const ULONGLONG nStart = GetTickCount64();
        ZTGSR::SendReport(target, szwText, 5, L"ztcorvanta", 3);
        return GetTickCount64() - nStart;
    }
};

// What a socket call says while Winsock is not started: 10093.
int SocketError() {
    // The probe creates a real socket and closes it again; 0 means that Winsock is up.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return WSAGetLastError();
    closesocket(s);
    return 0;
}

TEST_F(SocketReport, OneLinePerReportWinsockStartedByTheFirstWithAnAddress) {
    Collector collector(L"normal");
    TraceCapture capture(1);
    // An empty address still costs an address trace, but it must return before Winsock is started.
    // This send has to come first, because the later ones start Winsock and would hide the
    // difference.
    ZTGSR::SendReport({"", ""}, L"no address", 1, L"ztcorvanta", 1);
    EXPECT_FALSE(ZTSTD_IsSockStarted());
    EXPECT_EQ(WSANOTINITIALISED, SocketError());
    const std::vector<CapturedTrace> addressLines =
        capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Address is: \"%s\", Port is: %s");
    ASSERT_EQ(1u, addressLines.size());
    EXPECT_EQ(L"", addressLines[0].vecTexts[0]);

    const wchar_t* texts[] = {L"first \"quoted\"\nline", L"second", L"third \u00e9"};
    for (const wchar_t* szwText : texts)
        ZTGSR::SendReport(At(collector), szwText, -1, L"ztcorvanta_A", 4);
    EXPECT_TRUE(ZTSTD_IsSockStarted());
    const std::vector<std::string> lines = collector.WaitForLines(3);
    ASSERT_EQ(3u, lines.size());
    std::vector<std::string> expected;
    for (const wchar_t* szwText : texts)
        expected.push_back(ZTGSR::BuildReportLine(szwText, -1, L"ztcorvanta_A", 4));
    // Each report has its own connection: the order of arrival is the collector's.
    for (const std::string& strExpected : expected)
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), strExpected)) << strExpected;
    // Four traces are one for the send without an address plus three for the collector. Index 1 is
    // therefore the first send that had an address.
    EXPECT_EQ(4u, capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Address is:").size());
    EXPECT_EQ(L"127.0.0.1", capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Address is:")[1].vecTexts[0]);
    EXPECT_TRUE(capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Connect() failed").empty());
}

TEST_F(SocketReport, FailuresCostATraceLineAtOnce) {
    Collector absent(L"absent");
    TraceCapture capture(1);
    EXPECT_LT(TimedReport(At(absent), L"refused"), 1000u);
    EXPECT_EQ(1u, capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Connect() failed").size());

    // A service name nothing knows: resolving fails without asking a name server.
    EXPECT_LT(TimedReport({"127.0.0.1", "no-such-service-name"}, L"unresolved"), 1000u);
    // The trace is matched by its format string, and vecNumbers[0] holds the value for %lu, the
    // resolver's error code.
    const std::vector<CapturedTrace> resolve =
        capture.StartingWith(L"[ZTGSR] SocketReporter::Connect::getaddrinfo() failed with code: %lu");
    ASSERT_EQ(1u, resolve.size());
    EXPECT_NE(0u, resolve[0].vecNumbers[0]);
    // The capture has been running since the refused send, so the count is cumulative: one for the
    // refusal and one for the name that did not resolve.
    EXPECT_EQ(2u, capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Connect() failed").size());
}

TEST_F(SocketReport, AStalledConnectEndsWithinTheConnectBound) {
    Collector collector(L"slowaccept");
    TraceCapture capture(1);
    const ULONGLONG nMs = TimedReport(At(collector), L"stalled");
    // The lower limit proves that the sender really waited. The 100 ms of slack allows for the
    // coarse steps of GetTickCount64, the 1500 ms above for a busy machine.
    EXPECT_GE(nMs, ZTGSR::kConnectBoundMs - 100);
    EXPECT_LT(nMs, ZTGSR::kConnectBoundMs + 1500);
    EXPECT_EQ(1u, capture.StartingWith(L"[ZTGSR] SocketReporter::Connect() timed out after %lu ms").size());
    EXPECT_EQ(1u, capture.StartingWith(L"[ZTGSR] SocketReporter::Report::Connect() failed").size());
}

TEST_F(SocketReport, ACollectorThatNeverReadsCutsTheLineWithinTheSendBound) {
    Collector collector(L"noread");
    TraceCapture capture(1);
    // 4194304 characters of one byte each are meant to be more than the socket buffers hold, so
    // sending stalls when the collector does not read.
    const std::wstring wstrText(4 << 20, L'n');
    const ULONGLONG nMs = TimedReport(At(collector), wstrText.c_str());
    EXPECT_GE(nMs, ZTGSR::kSendBoundMs - 100);
    EXPECT_LT(nMs, ZTGSR::kSendBoundMs + 1500);
    const std::vector<CapturedTrace> cut = capture.StartingWith(L"[ZTGSR] SocketReporter::Report::send() timed out");
    ASSERT_EQ(1u, cut.size());
    // vecNumbers[2] is the full length of the line, as the next check shows; a smaller
    // vecNumbers[1] means that the line was cut.
    EXPECT_LT(cut[0].vecNumbers[1], cut[0].vecNumbers[2]);
    EXPECT_EQ(ZTGSR::BuildReportLine(wstrText.c_str(), 5, L"ztcorvanta", 3).size(), cut[0].vecNumbers[2]);
}

TEST_F(SocketReport, ASlowReaderGetsTheWholeLongLine) {
    Collector collector(L"slowread");
    TraceCapture capture(1);
    std::wstring wstrText(4 << 20, L's');
    // The newline is escaped to two characters, so the collector must still see a single line.
    wstrText[1000] = L'\n';
    TimedReport(At(collector), wstrText.c_str());
    // The prefix stops at send(), so it matches the timeout trace and any other that begins the
    // same way.
    EXPECT_TRUE(capture.StartingWith(L"[ZTGSR] SocketReporter::Report::send()").empty());
    const std::vector<std::string> lines = collector.WaitForLines(1, 20000);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(ZTGSR::BuildReportLine(wstrText.c_str(), 5, L"ztcorvanta", 3), lines[0]);
}

TEST_F(SocketReport, ConcurrentReportsArriveWhole_Stress) {
    Collector collector(L"normal");
    const ZTGSR::SocketTarget target = At(collector);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it. The target can be shared by
    // reference: it is const and outlives the threads, which are joined below.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &target] {
            for (int i = 0; i < 50; ++i) {
                const std::wstring wstrText = L"thread " + std::to_wstring(t) + L" report " + std::to_wstring(i);
                ZTGSR::SendReport(target, wstrText.c_str(), i, L"ztcorvanta", 2);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> lines = collector.WaitForLines(400, 20000);
    ASSERT_EQ(400u, lines.size());
    std::vector<std::string> expected;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
            expected.push_back(ZTGSR::BuildReportLine(
                (L"thread " + std::to_wstring(t) + L" report " + std::to_wstring(i)).c_str(), i, L"ztcorvanta", 2));
    // Arrival order is open, so both lists are sorted. Comparing them whole then catches a lost,
    // doubled or mixed-up line, which a search for each expected line might not.
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sorted);
}

// 127.0.0.1 and a port in network order, built without Winsock's helpers.
sockaddr_in LoopbackAddress(const std::string& strPort) {
    const unsigned nPort = static_cast<unsigned>(std::stoi(strPort));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Swaps the two bytes for a little-endian machine: port 8080 is 0x1F90, giving 0x9000 | 0x1F =
    // 0x901F, which lies in memory as 1F 90.
    address.sin_port = static_cast<u_short>(((nPort & 0xFF) << 8) | (nPort >> 8));
    const unsigned char loopback[4] = {127, 0, 0, 1};
    std::memcpy(&address.sin_addr, loopback, 4);
    return address;
}

TEST_F(SocketReport, TheFirstAddressThatAcceptsIsTaken) {
    Collector refusing(L"absent");
    Collector accepting(L"normal");
    // A second willing listener after the first shows that the search stops at the first success.
    Collector other(L"normal");
    sockaddr_in addresses[] = {LoopbackAddress(refusing.Port()), LoopbackAddress(accepting.Port()),
                               LoopbackAddress(other.Port())};
    addrinfo list[3] = {};
    // Links the three entries by hand in the form getaddrinfo returns. They live on the stack, so
    // they must not go to freeaddrinfo.
    for (int i = 0; i < 3; ++i) {
        list[i].ai_family = AF_INET;
        list[i].ai_socktype = SOCK_STREAM;
        list[i].ai_protocol = IPPROTO_TCP;
        list[i].ai_addrlen = sizeof(sockaddr_in);
        list[i].ai_addr = reinterpret_cast<sockaddr*>(&addresses[i]);
        list[i].ai_next = i < 2 ? &list[i + 1] : nullptr;
    }
    // ConnectFirst is called directly here, without SendReport, so the test starts Winsock itself.
    ZTSTD_SockEnsureStarted();
    {
        ZTSTD::UniqueSocket sock = ZTGSR::ConnectFirst(list, ZTGSR::kConnectBoundMs);
        ASSERT_TRUE(sock);
        int nError = 0;
        size_t nSent = 0;
        // 14 is the length of the text with its newline but without the terminating null.
        ASSERT_EQ(ZTGSR::SendResult::Sent, ZTGSR::SendAll(sock.Get(), "to the second\n", 14, 1000, nError, nSent));
    }
    EXPECT_EQ(std::vector<std::string>{"to the second\n"}, accepting.WaitForLines(1));
    // A connection that should not happen cannot be waited for, so a stray one gets 200 ms to show
    // up.
    Sleep(200);
    EXPECT_TRUE(other.Lines().empty());
}

}  // namespace
