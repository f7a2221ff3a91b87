/*
 * Checks that the network modules are only registered when the framework starts, and are started
 * by their first use. Each module counts its users: registration adds one, deinitialization takes
 * one away, and Winsock stops when its count reaches zero. The tests watch this from three sides,
 * the counters, the trace lines and the error of a real socket call. Cases that end the process
 * run in a child program.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "std/hstd/ztinit.h"
#include "std/network/ztlazy.h"
#include "support/child_run.h"
#include "support/socket_probe.h"
#include "support/trace_capture.h"

namespace {

// The lazy modules' registration lines; the temporary folders trace theirs too.
std::vector<CapturedTrace> LazyNetworkLines(const TraceCapture& capture) {
    std::vector<CapturedTrace> lines;
    for (const CapturedTrace& t : capture.StartingWith(L"LAZY_INIT %hs, %hs@%d"))
        if (t.vecTexts[0] != L"ZTTMP")
            lines.push_back(t);
    return lines;
}

TEST(LazyModules, FrameworkStartOnlyRegistersThem) {
    TraceCapture capture(3);
    ZTSTD_Initialize();
    EXPECT_EQ(1, ZTSTD_GetSockUserCount());
    EXPECT_EQ(1, ZTSTD_GetCurlUserCount());
    EXPECT_EQ(1, ZTSTD_GetDhcpUserCount());
    EXPECT_FALSE(ZTSTD_IsSockStarted());
    // Winsock itself refuses the call, which shows that nothing in this process has started it
    // yet.
    EXPECT_EQ(WSANOTINITIALISED, testsupport::SocketError());

    const struct {
        const wchar_t* szwModule;
        const wchar_t* szwName;
    } expected[] = {{L"ZTSOCK", L"ZTSOCK"}, {L"ZTDHCP_HLP", L"DHCP_HLP"}, {L"ZTCURL", L"CURL"}};
    const std::vector<CapturedTrace> lines = LazyNetworkLines(capture);
    ASSERT_EQ(3u, lines.size());
    // Compared by index, so the order of registration is checked along with the names.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(1, lines[i].nLevel);
        EXPECT_EQ(expected[i].szwModule, lines[i].wstrModule);
        EXPECT_EQ(expected[i].szwName, lines[i].vecTexts[0]);
        EXPECT_NE(std::wstring::npos, lines[i].vecTexts[1].find(L"lazy.cpp"));
    }
    ZTSTD_Deinitialize();
    EXPECT_EQ(0, ZTSTD_GetSockUserCount());
    EXPECT_EQ(0, ZTSTD_GetCurlUserCount());
}

TEST(LazyModules, WinsockStartsOnFirstUseAndStopsWithTheLastUser) {
    TraceCapture capture(3);
    ZTSTD_Initialize();
    // The framework's start made the first user, so the count is now 2 and it takes two
    // deinitializations to stop Winsock.
    ZTSTD_SockInitialize();  // a second user
    EXPECT_EQ(3u, LazyNetworkLines(capture).size());  // the second registration is not traced
    ZTSTD_SockEnsureStarted();
    ZTSTD_SockEnsureStarted();  // already started: nothing more
    EXPECT_TRUE(ZTSTD_IsSockStarted());
    EXPECT_EQ(0, testsupport::SocketError());
    const std::vector<CapturedTrace> started = capture.StartingWith(L"%hs: Winsock %d,%d,");
    // One line for two calls shows that the second call did not start Winsock again.
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(3, started[0].nLevel);
    EXPECT_EQ(L"ZTCV_LazyInit_ZTSOCK::ZTCV_LazyInit_ZTSOCK", started[0].vecTexts[0]);
    EXPECT_EQ(0x0202u, started[0].vecNumbers[1]);

    ZTSTD_SockDeinitialize();  // one of two users leaves
    EXPECT_TRUE(ZTSTD_IsSockStarted());
    EXPECT_EQ(0, testsupport::SocketError());
    ZTSTD_Deinitialize();  // the last one
    EXPECT_FALSE(ZTSTD_IsSockStarted());
    EXPECT_EQ(WSANOTINITIALISED, testsupport::SocketError());
    // The count stays at 0 and does not go negative, which would spoil the next registration.
    ZTSTD_SockDeinitialize();  // unmatched: nothing
    EXPECT_EQ(0, ZTSTD_GetSockUserCount());
}

TEST(LazyModules, UseWithoutRegistrationStopsTheProcess) {
    // Using the module before its registration or after its stop exits with 1; the registered case
    // shows that the child can also end with 0.
    testsupport::ExpectExitCodes(L"lazy_child.exe", {
        {L"ensure-unregistered", 1},
        {L"ensure-after-stop", 1},
        {L"ensure-registered", 0},
    });
}

}  // namespace
