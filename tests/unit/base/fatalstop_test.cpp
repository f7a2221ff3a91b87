#include <gtest/gtest.h>

#include "tests/driver/child_process.h"
#include <windows.h>

#include <string>

namespace {

// Runs the child with one argument and returns its full exit code.
DWORD RunChild(const wchar_t* szwMode) {
    return agentdrv::RunToExit(L"fatalstop_child.exe", szwMode).value_or(0xFFFFFFFF);
}

// The fatal stop alone: exit code 1 unless something takes its breakpoint
// (the crash handling proper is tested with the start-up, where it lives).
TEST(FatalStop, ExitCodeOneUnlessCrashHandlingTakesTheBreakpoint) {
    struct Row {
        const wchar_t* szwMode;
        DWORD dwExpected;
    } rows[] = {
        {L"stop", 1},         // ZTSTD_FatalStop
        {L"flush", 1},        // ZTSTD_FatalStopFlushTrace without hook
        {L"hook", 7},         // the fatal hook runs before the stop
        {L"stop-thread", 1},  // from a second thread
        {L"handled", 3},      // installed crash handling takes the breakpoint
        {L"returns", 0},      // the child itself works
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.dwExpected, RunChild(row.szwMode)) << static_cast<const void*>(row.szwMode);
}

}  // namespace
