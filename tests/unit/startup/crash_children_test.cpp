// Failures of a process with the failure handlers installed, each in a child
// whose full exit code is read: the dump the tool writes, the event, the code.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "std/base/ztunique.h"
#include "tests/driver/temp_folder.h"
#include "unit/startup/crash_run.h"

namespace {

using crash_test::CrashRun;
using crash_test::Dump;

std::wstring ArgAfter(const Dump& dump, const std::wstring& wstrArg) {
    for (size_t i = 0; i + 1 < dump.vecToolArgs.size(); ++i)
        if (dump.vecToolArgs[i] == wstrArg)
            return dump.vecToolArgs[i + 1];
    return L"<none>";
}

bool HasArg(const Dump& dump, const std::wstring& wstrArg) {
    for (const std::wstring& wstr : dump.vecToolArgs)
        if (wstr == wstrArg)
            return true;
    return false;
}

// A dump's name is a reason word followed by the cleaned module name: crash_child.exe becomes
// crashchild, so an access violation gives 0xC0000005crashchild.dmp. Codes with a word of their
// own use that instead, which is why 0xEBADC0DE gives abnormal and 0xEEEDF00D gives nomemory. The
// event keeps the raw code in either case and shows (?) where the code has no known name.
TEST(CrashChildren, EachFailureEndsWithExitCode3ANamedDumpAndOneErrorEvent) {
    const struct {
        const wchar_t* szwMode;
        const wchar_t* szwDump;
        const wchar_t* szwEventPart;
    } rows[] = {
        {L"av", L"0xC0000005crashchild.dmp", L"Exception access violation occurred at address 0x"},
        // Heap corruption is taken by the vectored handler, before any frame.
        {L"heap", L"0xC0000374crashchild.dmp", L"Unhandled exception 0xC0000374 (?)"},
        {L"fatalstop", L"0x80000003crashchild.dmp", L"Unhandled exception 0x80000003 (EXCEPTION_BREAKPOINT)"},
        {L"fatalstop-flush", L"abnormalcrashchild.dmp", L"Unhandled exception 0xEBADC0DE (?)"},
        {L"abort", L"abnormalcrashchild.dmp", L"Unhandled exception 0xEBADC0DE (?)"},
        {L"terminate", L"abnormalcrashchild.dmp", L"Unhandled exception 0xEBADC0DE (?)"},
        {L"uncaught", L"abnormalcrashchild.dmp", L"Unhandled exception 0xEBADC0DE (?)"},
        {L"purecall", L"abnormalcrashchild.dmp", L"Unhandled exception 0xEBADC0DE (?)"},
        {L"stackoverflow", L"0xC00000FDcrashchild.dmp", L"Unhandled exception 0xC00000FD (EXCEPTION_STACK_OVERFLOW)"},
        {L"alloc-over", L"nomemorycrashchild.dmp", L"Unhandled exception 0xEEEDF00D (?)"},
        // Larger than the address space can hold: stops at once, no retries.
        {L"alloc-largest", L"nomemorycrashchild.dmp", L"Unhandled exception 0xEEEDF00D (?)"},
    };
    for (const auto& row : rows) {
        // Each row gets a new run and so a new folder; otherwise the dumps and events of earlier
        // rows would be counted again.
        CrashRun run;
        EXPECT_EQ(3u, run.Run(row.szwMode)) << row.szwMode;
        const auto vecDumps = run.Dumps();
        // Fatal, because the next lines index element 0. A failure here leaves the whole test, so
        // later rows are not tried.
        ASSERT_EQ(1u, vecDumps.size()) << row.szwMode;
        EXPECT_EQ(L"~dumps", vecDumps[0].wstrFolder) << row.szwMode;
        EXPECT_EQ(row.szwDump, vecDumps[0].wstrName) << row.szwMode;
        // MDMP is the signature at the start of a minidump file, so this tells a written dump from
        // an empty file.
        EXPECT_EQ("MDMP", vecDumps[0].strHead) << row.szwMode;
        const auto vecEvents = run.Events();
        ASSERT_EQ(1u, vecEvents.size()) << row.szwMode;
        // A find result of 0 means the line begins with this text, which pins the source, type and
        // id together. Type 1 is the error type of the Windows event log.
        EXPECT_EQ(0u, vecEvents[0].find(L"source=ztcorvanta type=1 category=0 id=3 text=")) << vecEvents[0];
        EXPECT_NE(std::wstring::npos, vecEvents[0].find(row.szwEventPart)) << vecEvents[0];
        EXPECT_NE(std::wstring::npos, vecEvents[0].find(L"(crashchild)")) << vecEvents[0];
    }
}

TEST(CrashChildren, AnAllocationThatKeepsFailingAfterMemoryCameBackStops) {
    CrashRun run;
    EXPECT_EQ(3u, run.Run(L"alloc-fragmented"));
    // A few one-second waits, not retries for ever.
    EXPECT_LT(run.ElapsedMs(), 30000u);
    const auto vecDumps = run.Dumps();
    ASSERT_EQ(1u, vecDumps.size());
    EXPECT_EQ(L"nomemorycrashchild.dmp", vecDumps[0].wstrName);
}

// Address 0x10 is expected padded to eight hex digits, with the kind of access behind it. Other
// exceptions have no such tail.
TEST(CrashChildren, AccessViolationEventNamesTheAddressAndTheKindOfAccess) {
    CrashRun run;
    EXPECT_EQ(3u, run.Run(L"av-read"));
    const auto vecEvents = run.Events();
    ASSERT_EQ(1u, vecEvents.size());
    EXPECT_NE(std::wstring::npos, vecEvents[0].find(L"while accessing address 0x00000010 for read")) << vecEvents[0];
}

// The same path as for a failure, but the process survives: exit code 0, and a second output line
// that is printed only if execution came back. The event has type 2, a warning, instead of type 1.
TEST(CrashChildren, DiagnosticRequestDumpsWarnsAndExecutionGoesOn) {
    CrashRun run;
    EXPECT_EQ(0u, run.Run(L"diag"));
    ASSERT_EQ(2u, run.Output().size());
    EXPECT_EQ(L"continued", run.Output()[1]);
    const auto vecDumps = run.Dumps();
    ASSERT_EQ(1u, vecDumps.size());
    EXPECT_EQ(L"diagcrashchild.dmp", vecDumps[0].wstrName);
    EXPECT_EQ("MDMP", vecDumps[0].strHead);
    const auto vecEvents = run.Events();
    ASSERT_EQ(1u, vecEvents.size());
    EXPECT_EQ(0u, vecEvents[0].find(L"source=ztcorvanta type=2 category=0 id=3 text=Unhandled exception 0x22849FDF"))
        << vecEvents[0];
}

// The same mode as in the test above, changed only by the two environment variables: it now ends
// with 3 and logs an error. The dump is still called diag, since its name follows the code and not
// the severity.
TEST(CrashChildren, InUnitTestModeWithGroupsNoCodeIsDiagnostic) {
    CrashRun run;
    EXPECT_EQ(3u, run.Run(L"diag", L"", {{L"ZTCS_UNIT_TEST", L"1"}, {L"ZTPX_USE_GROUPS", L"1"}}));
    const auto vecDumps = run.Dumps();
    ASSERT_EQ(1u, vecDumps.size());
    EXPECT_EQ(L"diagcrashchild.dmp", vecDumps[0].wstrName);
    ASSERT_EQ(1u, run.Events().size());
    EXPECT_EQ(0u, run.Events()[0].find(L"source=ztcorvanta type=1 "));
}

// Exit code 3 alone does not prove that a dump was written: after shutdown the code stays the same
// while both records are missing.
TEST(CrashChildren, AfterShutdownATerminateEndsWith3WithoutDumpOrEvent) {
    CrashRun run;
    EXPECT_EQ(3u, run.Run(L"terminate-after"));
    EXPECT_TRUE(run.Dumps().empty());
    EXPECT_TRUE(run.Events().empty());
}

TEST(CrashChildren, ToolCommandLineCarriesThreadInfoDumpAndProject) {
    CrashRun run;
    EXPECT_EQ(3u, run.Run(L"av"));
    const auto vecDumps = run.Dumps();
    ASSERT_EQ(1u, vecDumps.size());
    const auto& args = vecDumps[0].vecToolArgs;
    // pid, cmdline, then: ids, dump, -proj, TQP (the empty message-box slot is no argument).
    ASSERT_EQ(6u, args.size());
    // The ids are one argument, the process id and a decimal address joined by an asterisk, in the
    // form 42*1234567.
    EXPECT_NE(std::wstring::npos, args[2].find(L'*')) << args[2];
    // Folder() already ends with a backslash, so the expected path holds two in a row. The
    // comparison is textual and needs both.
    EXPECT_EQ(run.Folder() + L"\\~dumps\\0xC0000005crashchild.dmp", args[3]);
    EXPECT_EQ(L"-proj", args[4]);
    EXPECT_EQ(L"TQP", args[5]);
    // The two blanks surround the empty message-box slot. Splitting into arguments loses them, so
    // only the raw command line can show them.
    EXPECT_NE(std::wstring::npos, args[1].find(L".dmp\"  -proj \"TQP\"")) << args[1];
}

TEST(CrashChildren, InstanceSuffixNamesTheDumpFolderAndGoesLastOnTheToolsLine) {
    const struct {
        const wchar_t* szwExtra;
        std::map<std::wstring, std::wstring> environment;
        const wchar_t* szwFolder;
        const wchar_t* szwStp;
    } rows[] = {
        {L"--stp A", {}, L"~dumps_A", L"A"},
        {L"", {{L"ZTCSPX_ENV_SUFFIX", L"B"}}, L"~dumps_B", L"B"},
        // Characters that would leave the folder or split the argument.
        {L"--stp A\\\"B", {}, L"~dumps", L"A\"B"},
        {L"--stp ..\\..\\x", {}, L"~dumps", L"..\\..\\x"},
        {L"--stp \"x\\\\\"", {}, L"~dumps", L"x\\"},
    };
    for (const auto& row : rows) {
        CrashRun run;
        EXPECT_EQ(3u, run.Run(L"av", row.szwExtra, row.environment)) << row.szwExtra;
        const auto vecDumps = run.Dumps();
        ASSERT_EQ(1u, vecDumps.size()) << row.szwExtra;
        EXPECT_EQ(row.szwFolder, vecDumps[0].wstrFolder) << row.szwExtra;
        const auto& args = vecDumps[0].vecToolArgs;
        // Six arguments as in a run without a suffix, plus --stp and its value.
        ASSERT_EQ(8u, args.size()) << row.szwExtra;
        EXPECT_EQ(L"--stp", args[6]) << row.szwExtra;
        EXPECT_EQ(row.szwStp, args[7]) << row.szwExtra;
    }
}

TEST(CrashChildren, ModuleNameKeepsOnlyLettersAndDigits) {
    CrashRun run(L"my-app 2.exe");
    EXPECT_EQ(3u, run.Run(L"av"));
    const auto vecDumps = run.Dumps();
    ASSERT_EQ(1u, vecDumps.size());
    EXPECT_EQ(L"0xC0000005myapp2.dmp", vecDumps[0].wstrName);
    ASSERT_EQ(1u, run.Events().size());
    EXPECT_NE(std::wstring::npos, run.Events()[0].find(L"(myapp2)"));
}

// 2 is binary 10, so bit one is set; 5 is binary 101, with the bits on both sides set and bit one
// clear. The second row would fail if any nonzero value asked for the box.
TEST(CrashChildren, ExceptionFlagsBitOneAsksTheToolForAMessageBox) {
    const struct {
        const wchar_t* szwExtra;
        bool bMessageBox;
    } rows[] = {{L"-df 2", true}, {L"-df 5", false}};
    for (const auto& row : rows) {
        CrashRun run;
        EXPECT_EQ(3u, run.Run(L"av", row.szwExtra)) << row.szwExtra;
        const auto vecDumps = run.Dumps();
        ASSERT_EQ(1u, vecDumps.size()) << row.szwExtra;
        EXPECT_EQ(row.bMessageBox, HasArg(vecDumps[0], L"--messagebox")) << row.szwExtra;
        EXPECT_EQ(L"TQP", ArgAfter(vecDumps[0], L"-proj")) << row.szwExtra;
    }
}

TEST(CrashChildren, AToolOnlyInTheCurrentFolderIsNotRun) {
    const std::wstring wstrCurrent = agentdrv::NewTempFolder(L"ombrel-crash-cwd-");
    ASSERT_TRUE(CopyFileW((crash_test::BinFolder() + L"ztdumper.exe").c_str(),
                          (wstrCurrent + L"ztdumper.exe").c_str(), FALSE));
    // No tool is copied beside the child, so the copy in the current folder is the one it could
    // wrongly pick up.
    CrashRun run(L"crash_child.exe", false);
    EXPECT_EQ(3u, run.Run(L"av", L"", {}, wstrCurrent));
    EXPECT_TRUE(run.Dumps().empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((run.Folder() + L"~dumps").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((wstrCurrent + L"~dumps").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((wstrCurrent + L"\\~dumps").c_str()));
    // Without a tool the rest of the handling still runs.
    EXPECT_EQ(1u, run.Events().size());
    agentdrv::RemoveTree(wstrCurrent);
}

TEST(CrashChildren, AHungToolDelaysTheEndOnlyByTheWaitLimit) {
    CrashRun run;
    // The child gives the tool 2000 ms and then ends with its usual code. The 20 second bound
    // below leaves room for a slow machine but still catches an endless wait.
    EXPECT_EQ(3u, run.Run(L"av", L"", {{L"ZTDUMPER_TEST_HANG", L"1"}, {L"CRASH_TOOL_WAIT_MS", L"2000"}}));
    EXPECT_LT(run.ElapsedMs(), 20000u);
    EXPECT_EQ(1u, run.Events().size());
    // Read directly, because Dumps() reaches an argument record only through an existing .dmp
    // file, and a hung tool need not have left one.
    const auto vecArgs = agentdrv::ReadLfLines(run.Folder() + L"~dumps\\0xC0000005crashchild.dmp.args");
    ASSERT_FALSE(vecArgs.empty());
    // The tool still hangs: end it.
    const DWORD dwToolPid = static_cast<DWORD>(std::stoul(vecArgs[0].substr(4)));
    // The first record line has the form pid=1234, and skipping four characters leaves the number.
    // If the process cannot be opened there is nothing to end. The wait matters because Windows
    // does not delete the image of a running program, and the run's folder is removed when this
    // test returns.
    if (ZTSTD::UniqueHandle tool{OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwToolPid)}) {
        TerminateProcess(tool.Get(), 0);
        WaitForSingleObject(tool.Get(), 5000);
    }
}

}  // namespace
