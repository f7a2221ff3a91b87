// Start-ups that end the process, run in a child whose full exit code a
// Win32 parent reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// exit code 1 until crash handling is installed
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

// exit code 1 until crash handling is installed
TEST(StartupChild, OtherExceptionInAModuleStartStopsTheProcessWithoutTrace) {
    const ChildResult result = RunStartupChild(L"raise-std");
    EXPECT_EQ(1u, result.dwExitCode);
    EXPECT_TRUE(LinesStartingWith(result, L"returned").empty());
    EXPECT_TRUE(CaughtErrorTraces(result).empty());
}

// exit code 1 until crash handling is installed
TEST(StartupChild, PureVirtualCallReachesThePureCallHookOnceInstalled) {
    const ChildResult installed = RunStartupChild(L"purecall");
    EXPECT_EQ(1u, installed.dwExitCode);
    EXPECT_EQ(1u, LinesStartingWith(installed, L"trace L1 STDRPTHOOK purecall_hook\\n\\n").size());

    // Before the start-up the compiler's default ends the process (abort).
    const ChildResult before = RunStartupChild(L"purecall-before");
    EXPECT_NE(0u, before.dwExitCode);
    EXPECT_NE(1u, before.dwExitCode);
    EXPECT_TRUE(LinesStartingWith(before, L"trace L1 STDRPTHOOK").empty());
}

// exit code 1 until crash handling is installed
TEST(StartupChild, AbortAndTerminateEndInTheFatalStop) {
    // Until the crash handling makes dumps, the fatal stop's exit code 1.
    const struct {
        const wchar_t* szwMode;
        DWORD dwExpected;
    } rows[] = {
        {L"abort", 1},        // SIGABRT handler
        {L"terminate", 1},    // terminate handler
        {L"abort-after", 1},  // the signal handler stays after the shut-down
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.dwExpected, RunStartupChild(row.szwMode).dwExitCode) << row.szwMode;
}

TEST(StartupChild, DumpMessageBoxIsBitOneOfTheExceptionFlags) {
    const struct {
        const wchar_t* szwArgs;
        const wchar_t* szwExpected;
    } rows[] = {
        {L"flags", L"msgbox=0"},            // default 5 (Windows above 4)
        {L"flags -df 2", L"msgbox=1"},
        {L"flags /DF 7", L"msgbox=1"},
        {L"flags -df 0x5", L"msgbox=0"},
        {L"flags -df 4", L"msgbox=0"},
        {L"flags -df", L"msgbox=0"},        // no value: the default stays
    };
    for (const auto& row : rows) {
        const ChildResult result = RunStartupChild(row.szwArgs);
        EXPECT_EQ(0u, result.dwExitCode) << row.szwArgs;
        EXPECT_EQ(1u, LinesStartingWith(result, row.szwExpected).size()) << row.szwArgs;
    }
}

TEST(StartupChild, EventSourceCarriesTheInstanceSuffixForNames) {
    const struct {
        const wchar_t* szwMode;
        const wchar_t* szwExpected;
    } rows[] = {
        {L"flags", L"source=ztcorvanta"},
        {L"suffix", L"source=ztcorvanta_A"},
    };
    for (const auto& row : rows) {
        const ChildResult result = RunStartupChild(row.szwMode);
        EXPECT_EQ(0u, result.dwExitCode) << row.szwMode;
        ASSERT_EQ(1u, LinesStartingWith(result, L"source=").size()) << row.szwMode;
        EXPECT_EQ(row.szwExpected, LinesStartingWith(result, L"source=")[0]) << row.szwMode;
    }
}

}  // namespace
