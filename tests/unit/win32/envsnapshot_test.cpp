#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/child_run.h"

using testsupport::MakeEnvBlock;
using testsupport::OwnFolder;
using testsupport::RunChild;

namespace {

const std::wstring& ChildExe() {
    static const std::wstring wstrExe = OwnFolder() + L"procfacts_child.exe";
    return wstrExe;
}

}  // namespace

// The child builds its snapshot from the block the parent gave it, so every
// rule of the parsing is seen through a real process environment.
TEST(EnvSnapshot, ChildSeesTheCraftedBlockByExactName) {
    const std::wstring wstrBlock = MakeEnvBlock({
        L"=C:=C:\\first",           // drive-current entries start with '='
        L"=D:=D:\\second",          // the last of them remains under ""
        L"A=b=c",                   // only the first '=' separates
        L"DUP=first",
        L"DUP=second",              // a later entry replaces an earlier one
        L"EMPTY=",
        L"MiXed=1",
        L"PATH=C:\\windows\\system32;C:\\windows",
        L"SystemRoot=C:\\windows",
        L"W\u00dcRDE=\u00ff\u20ac\u65e5",
    });
    struct Row {
        const wchar_t* szwName;
        const wchar_t* szwExpected;  // null: absent
    } rows[] = {
        {L"", L"D:=D:\\second"},
        {L"A", L"b=c"},
        {L"DUP", L"second"},
        {L"EMPTY", L""},
        {L"MiXed", L"1"},
        {L"MIXED", nullptr},  // names compare exactly
        {L"Path", nullptr},
        {L"PATH", L"C:\\windows\\system32;C:\\windows"},
        {L"W\u00dcRDE", L"\u00ff\u20ac\u65e5"},
        {L"NOT_THERE", nullptr},
    };
    std::wstring wstrArgs = L"snapshot";
    for (const Row& row : rows)
        wstrArgs += L" \"" + std::wstring(row.szwName) + L"\"";

    const testsupport::ChildResult result = RunChild(ChildExe(), wstrArgs, wstrBlock.c_str());
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_GE(result.vecLines.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::wstring wstrIndex = std::to_wstring(i + 2);
        const std::wstring wstrExpected =
            rows[i].szwExpected ? wstrIndex + L"=" + rows[i].szwExpected : wstrIndex + L"!";
        EXPECT_EQ(wstrExpected, result.vecLines[i]) << "name '" << rows[i].szwName << "'";
    }
}

TEST(EnvSnapshot, EntryWithoutEqualsSignHasEmptyValue) {
    // The block reaches the child as it was given, malformed entry included.
    const std::wstring wstrBlock = MakeEnvBlock({L"NOVALUE", L"SystemRoot=C:\\windows"});
    const testsupport::ChildResult result = RunChild(ChildExe(), L"snapshot NOVALUE SystemRoot", wstrBlock.c_str());
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_GE(result.vecLines.size(), 2u);
    EXPECT_EQ(L"3=C:\\windows", result.vecLines[1]);
    EXPECT_EQ(L"2=", result.vecLines[0]);
}

TEST(ProcessArgs, AnsiCopiesEndWithNull) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "expected bytes are those of code page 1252";
    const testsupport::ChildResult result =
        RunChild(ChildExe(), L"snapshot plain Gr\u00fc\u00dfe \u65e5\u672c \"\"");
    ASSERT_EQ(0u, result.dwExitCode);
    // lines: 4 lookups, argc, ansi0..ansi5, end
    ASSERT_EQ(12u, result.vecLines.size());
    EXPECT_EQ(L"argc=6", result.vecLines[4]);
    EXPECT_EQ(L"ansi1=736E617073686F74", result.vecLines[6]);  // snapshot
    EXPECT_EQ(L"ansi2=706C61696E", result.vecLines[7]);        // plain
    EXPECT_EQ(L"ansi3=4772FCDF65", result.vecLines[8]);        // Grüße in 1252
    EXPECT_EQ(L"ansi4=3F3F", result.vecLines[9]);              // not in 1252
    EXPECT_EQ(L"ansi5=", result.vecLines[10]);                 // empty argument
    EXPECT_EQ(L"end=null", result.vecLines[11]);
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST(ProcessArgs, SecondSetStopsTheProcess) {
    const testsupport::ChildResult result = RunChild(ChildExe(), L"twice");
    EXPECT_EQ(1u, result.dwExitCode);
}
