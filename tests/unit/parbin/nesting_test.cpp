#include "tests/driver/child_process.h"
#include "unit/parbin/parbin_fixture.h"

namespace {

// Each runs in a fresh child: its peak working set is its own, and a stack
// overflow on the small thread ends only the child.
TEST(BinFormHostileInput, NestingIsBoundedOnASmallStackBothWays) {
    EXPECT_EQ(std::optional<DWORD>(0), agentdrv::RunToExit(L"parbin_child.exe", L"depth", 120000));
}

TEST(BinFormHostileInput, DeepOrOverclaimingInputKeepsThePeakSmall) {
    for (const wchar_t* szwMode : {L"peak-nested", L"peak-claimed"})
        EXPECT_EQ(std::optional<DWORD>(1192), agentdrv::RunToExit(L"parbin_child.exe", szwMode, 120000)) << szwMode;
}

}  // namespace
