/*
 * Checks that starting and stopping the framework is counted, and what exists between the first
 * start and the last stop. The tests share one process-wide state, so each must pair its starts
 * and stops; one left over would make the next test begin with the framework up. The guards are
 * tested as gates: Disallow makes a use fail, either by a false result or by a thrown error, until
 * Allow is called.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <exception>
#include <string>

#include "common/ztinitmain.h"
#include "std/base/fatal.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztusageguards.h"
#include "std/memory/ztheap.h"

namespace {

// What every module that is up shows from outside.
void ExpectFrameworkUp() {
    EXPECT_NE(nullptr, ZTSTD_GetSharedHeap());
    EXPECT_NE(nullptr, ZTSTD::GetDataRootGuard());
    EXPECT_NE(nullptr, ZTSTD::GetReporterGuard());
    EXPECT_NE(nullptr, ZTSTD::GetStartupGuard());
    EXPECT_EQ(L".\\", ZTSTD_GetDefaultDataRoot());
}

// These getters can be called while the framework is down; they return null then, so callers must
// check the result.
void ExpectFrameworkDown() {
    EXPECT_EQ(nullptr, ZTSTD_GetSharedHeap());
    EXPECT_EQ(nullptr, ZTSTD::GetDataRootGuard());
    EXPECT_EQ(nullptr, ZTSTD::GetReporterGuard());
    EXPECT_EQ(nullptr, ZTSTD::GetStartupGuard());
}

TEST(StartupSequence, TwoStartsAndOneStopLeaveEverythingUpTheSecondStopTakesItDown) {
    ExpectFrameworkDown();
    ZTSTD_Initialize();
    ZTSTD_Initialize();
    ZTSTD_Deinitialize();
    ExpectFrameworkUp();
    ZTSTD_Deinitialize();
    ExpectFrameworkDown();
    EXPECT_EQ(0, ZTSTD_GetInitCount());
}

TEST(StartupSequence, StopWithoutStartDoesNothing) {
    ZTSTD_Deinitialize();
    ExpectFrameworkDown();
    EXPECT_EQ(0, ZTSTD_GetInitCount());
}

// Global because the handler is a plain function pointer and cannot carry state. The test resets
// it before use.
int g_nBusyCalls = 0;
void CountingBusyHandler(const wchar_t*, const wchar_t*, const wchar_t*, const char*, int, int) { ++g_nBusyCalls; }

TEST(StartupSequence, BusyHandlerEntryLivesUnderTheStartupGuard) {
    g_nBusyCalls = 0;
    EXPECT_FALSE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"D", __FILE__, __LINE__, 1));  // no guard yet
    ZTSTD_Initialize();
    EXPECT_FALSE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"D", __FILE__, __LINE__, 1));  // no entry
    ZTSTD_SetServerBusyHandlerEntry(CountingBusyHandler);
    EXPECT_TRUE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"D", __FILE__, __LINE__, 1));
    EXPECT_EQ(1, g_nBusyCalls);

    // A use refused while a change is pending.
    ZTSTD::GetStartupGuard()->Disallow();
    // The entry is still set here, so false comes from the guard alone. The final count of 1 shows
    // that no refused call reached the handler.
    EXPECT_FALSE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"D", __FILE__, __LINE__, 1));
    ZTSTD::GetStartupGuard()->Allow();

    ZTSTD_Deinitialize();  // clears the entry with the guard
    EXPECT_EQ(nullptr, ZTSTD_GetServerBusyHandlerEntry());
    EXPECT_FALSE(ZTSTD_CallServerBusyHandler(L"S", L"C", L"D", __FILE__, __LINE__, 1));
    EXPECT_EQ(1, g_nBusyCalls);
}

TEST(StartupSequence, DataRootGuardRefusesReadsWhileDisallowed) {
    ZTSTD_Initialize();
    ZTSTD::GetDataRootGuard()->Disallow();
    bool bRefused = false;
    try {
        ZTSTD_GetDefaultDataRoot();
    } catch (ZTERR::Error* pError) {
        // The error is thrown as a pointer, so whoever catches it must release it. The id is read
        // first, since the object may be gone afterwards. Without a throw the flag stays false and
        // the test fails.
        bRefused = pError->GetId() == 1195;
        pError->Release();
    }
    EXPECT_TRUE(bRefused);
    ZTSTD::GetDataRootGuard()->Allow();
    ZTSTD_Deinitialize();
}

// Only its address is compared; the test never lets it run.
void __cdecl TestTerminateHandler() { std::abort(); }

TEST(StartupSequence, FatalHookBecomesTheTerminateHandlerUntilTheStop) {
    const std::terminate_handler pBefore = std::get_terminate();
    // The hook is set before the start, which installs it as the terminate handler. The stop
    // clears the hook and puts the previous handler back.
    ZTSTD_SetFatalHook(TestTerminateHandler);
    ZTSTD_Initialize();
    EXPECT_EQ(TestTerminateHandler, std::get_terminate());
    ZTSTD_Deinitialize();
    EXPECT_EQ(nullptr, ZTSTD_GetFatalHook());
    EXPECT_EQ(pBefore, std::get_terminate());
}

TEST(StartupSequence, OtrcModuleCountsItsUsers) {
    // If this call took the count to -1, two starts and one stop would give 0 instead of the 1
    // expected below.
    ZTSTD_OTRC_Deinitialize();  // unmatched: nothing
    EXPECT_EQ(0, ZTSTD_OTRC_GetInitCount());
    ZTSTD_OTRC_Initialize();
    ZTSTD_OTRC_Initialize();
    ZTSTD_OTRC_Deinitialize();
    EXPECT_EQ(1, ZTSTD_OTRC_GetInitCount());
    ZTSTD_OTRC_Deinitialize();
    EXPECT_EQ(0, ZTSTD_OTRC_GetInitCount());
}

}  // namespace
