#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/child_run.h"

namespace {

// The fatal stop alone: exit code 1 unless something takes its breakpoint
// (the crash handling proper is tested with the start-up, where it lives).
TEST(FatalStop, ExitCodeOneUnlessCrashHandlingTakesTheBreakpoint) {
    testsupport::ExpectExitCodes(L"fatalstop_child.exe", {
        {L"stop", 1},         // ZTSTD_FatalStop
        {L"flush", 1},        // ZTSTD_FatalStopFlushTrace without hook
        {L"hook", 7},         // the fatal hook runs before the stop
        {L"stop-thread", 1},  // from a second thread
        {L"handled", 3},      // installed crash handling takes the breakpoint
        {L"returns", 0},      // the child itself works
    });
}

}  // namespace
