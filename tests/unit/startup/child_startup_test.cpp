// Start-ups that end the process, run in a child whose full exit code a
// Win32 parent reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "std/conf/ztconfigflags.h"
#include "support/case_table.h"
#include "support/child_run.h"

namespace {

using testsupport::ChildResult;

ChildResult RunStartupChild(const std::wstring& wstrArgs) {
    return testsupport::RunChild(testsupport::OwnFolder() + L"startup_child.exe", wstrArgs);
}

std::vector<std::wstring> LinesStartingWith(const ChildResult& result, const std::wstring& wstrPrefix) {
    std::vector<std::wstring> vecFound;
    for (const std::wstring& wstrLine : result.vecLines)
        if (wstrLine.rfind(wstrPrefix, 0) == 0)
            vecFound.push_back(wstrLine);
    return vecFound;
}

std::vector<std::wstring> CaughtErrorTraces(const ChildResult& result) {
    std::vector<std::wstring> vecFound;
    for (const std::wstring& wstrLine : result.vecLines)
        if (wstrLine.find(L"Error was caught in") != std::wstring::npos)
            vecFound.push_back(wstrLine);
    return vecFound;
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST(StartupChild, FrameworkErrorInAModuleStartIsTracedOnceAndStopsTheProcess) {
    const ChildResult result = RunStartupChild(L"raise-error");
    EXPECT_EQ(1u, result.dwExitCode);
    EXPECT_TRUE(LinesStartingWith(result, L"returned").empty()) << "the caller must never see the error";
    const std::vector<std::wstring> vecCaught = CaughtErrorTraces(result);
    ASSERT_EQ(1u, vecCaught.size());
    EXPECT_EQ(0u, vecCaught[0].find(L"trace L1 ZTSTD #%zu, Error was caught in"));
    EXPECT_NE(std::wstring::npos, vecCaught[0].find(L"|ZTSTD_Initialize|"));
}

TEST(StartupChild, HostFactsAreTracedBeforeTheDefaultDataRootIsSet) {
    const ChildResult result = RunStartupChild(L"trace-start");
    EXPECT_EQ(0u, result.dwExitCode);
    size_t nHost = 0, nCodepage = 0, nRoot = 0;
    for (size_t i = 0; i < result.vecLines.size(); ++i) {
        const std::wstring& wstrLine = result.vecLines[i];
        if (wstrLine.rfind(L"trace L1 ZTSTD \\n\\nCurrent host info:", 0) == 0) {
            nHost = i + 1;
            const std::wstring wstrType = wstrLine.substr(wstrLine.rfind(L'|') + 1);
            EXPECT_TRUE(wstrType == L"workgroup" || wstrType == L"domain") << wstrType;
        }
        if (wstrLine.rfind(L"trace L1 ZTSTD Default codepage: %u, Default LCID: %u, Default LangID: %u", 0) == 0)
            nCodepage = i + 1;
        if (wstrLine == L"trace L1 ZTSTD szwRootDir=%ls\\n|.\\")
            nRoot = i + 1;
    }
    EXPECT_NE(0u, nHost);
    EXPECT_LT(nHost, nCodepage);
    EXPECT_LT(nCodepage, nRoot);
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST(StartupChild, OtherExceptionInAModuleStartStopsTheProcessWithoutTrace) {
    const ChildResult result = RunStartupChild(L"raise-std");
    EXPECT_EQ(1u, result.dwExitCode);
    EXPECT_TRUE(LinesStartingWith(result, L"returned").empty());
    EXPECT_TRUE(CaughtErrorTraces(result).empty());
}

TEST(StartupChild, PureVirtualCallReachesThePureCallHookOnceInstalled) {
    const ChildResult installed = RunStartupChild(L"purecall");
    EXPECT_EQ(3u, installed.dwExitCode);
    EXPECT_EQ(1u, LinesStartingWith(installed, L"trace L1 STDRPTHOOK purecall_hook\\n\\n").size());

    // Before the start-up the compiler's default ends the process (abort).
    const ChildResult before = RunStartupChild(L"purecall-before");
    EXPECT_NE(0u, before.dwExitCode);
    EXPECT_NE(1u, before.dwExitCode);
    EXPECT_TRUE(LinesStartingWith(before, L"trace L1 STDRPTHOOK").empty());
}

TEST(StartupChild, AbortAndTerminateEndInTheCrashHandling) {
    testsupport::ExpectExitCodes(L"startup_child.exe", {
        {L"abort", 3},        // SIGABRT handler, then the fatal-error stop
        {L"terminate", 3},    // terminate handler
        // The signal handler stays after the shut-down, but the fatal hook is
        // gone and nobody takes the breakpoint: the plain fatal stop.
        {L"abort-after", 1},
    });
}

// Runs the child with the arguments and gives back the one line it printed
// that starts with wstrKind (or how many such lines there were).
auto OneLineOfKind(const std::wstring& wstrKind) {
    return [wstrKind](const wchar_t* szwArgs) {
        const ChildResult result = RunStartupChild(szwArgs);
        EXPECT_EQ(0u, result.dwExitCode) << szwArgs;
        const std::vector<std::wstring> vecLines = LinesStartingWith(result, wstrKind);
        return vecLines.size() == 1 ? vecLines[0] : std::to_wstring(vecLines.size()) + L" lines " + wstrKind;
    };
}

TEST(StartupChild, DumpMessageBoxIsBitOneOfTheExceptionFlags) {
    testsupport::ExpectEachMapsTo(OneLineOfKind(L"msgbox="), {
        {L"flags", L"msgbox=0"},            // default 5 (Windows above 4)
        {L"flags -df 2", L"msgbox=1"},
        {L"flags /DF 7", L"msgbox=1"},
        {L"flags -df 0x5", L"msgbox=0"},
        {L"flags -df 4", L"msgbox=0"},
        {L"flags -df", L"msgbox=0"},        // no value: the default stays
    });
}

TEST(StartupChild, EventSourceCarriesTheInstanceSuffixForNames) {
    testsupport::ExpectEachMapsTo(OneLineOfKind(L"source="), {
        {L"flags", L"source=ztcorvanta"},
        {L"suffix", L"source=ztcorvanta_A"},
    });
}

}  // namespace

namespace {

// The product mode's flag lives in the machine's "external" section: alone.
class ProductModeFlag_Serial : public ::testing::Test {
protected:
    void TearDown() override { RegDeleteValueW(Key().Get(), kFlag); }

    static ZTSTD::UniqueKey Key() {
        ZTSTD::UniqueKey key;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L"external").c_str(),
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
        return key;
    }
    static constexpr const wchar_t* kFlag = L"696BFB77-0255-4569-803B-700A30575297";
};

TEST_F(ProductModeFlag_Serial, TheStartUpTakesTheModeFromTheRegistryFlag) {
    const struct {
        DWORD dwFlag;  // 0xFFFFFFFF: no flag
        const wchar_t* szwMode;
        bool bRefused;
    } rows[] = {{0xFFFFFFFF, L"mode=4", false}, {2, L"mode=2", false}, {1, L"mode=1", false},
                {0, L"mode=4", false},          {3, L"mode=4", true}};
    for (const auto& row : rows) {
        if (row.dwFlag == 0xFFFFFFFF)
            RegDeleteValueW(Key().Get(), kFlag);
        else
            RegSetValueExW(Key().Get(), kFlag, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row.dwFlag),
                           sizeof(row.dwFlag));
        const ChildResult result = RunStartupChild(L"tqpmode");
        EXPECT_EQ(0u, result.dwExitCode) << row.dwFlag;
        EXPECT_EQ(1u, LinesStartingWith(result, row.szwMode).size()) << row.dwFlag;
        bool bRefusalTraced = false;
        for (const std::wstring& wstrLine : CaughtErrorTraces(result))
            bRefusalTraced = bRefusalTraced || wstrLine.find(L"ZTSTD_LoadTqpMode") != std::wstring::npos;
        EXPECT_EQ(row.bRefused, bRefusalTraced) << row.dwFlag;
        // The flag was read through the configuration flags.
        EXPECT_FALSE(LinesStartingWith(result, L"trace L4 ZTFLAGS %ls(%ls) -- 0x%X|LoadFlag|" + std::wstring(kFlag)).empty())
            << row.dwFlag;
    }
}

}  // namespace
