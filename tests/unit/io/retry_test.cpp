/*
 * Checks the retry loop around file calls: when it tries again, how long it pauses, when it probes
 * the path, and which error comes back. Most tests replace the attempt, pause and probe of a plan
 * with scripted ones, so hundreds of retries take no time, and then compare counters with captured
 * trace lines. Others use real files to exercise the default probe, the delete and the open. What
 * depends on the environment at process start runs in a child process, judged by its exit code.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/io/ztfile.h"
#include "std/io/ztfsops.h"
#include "std/io/ztioretry.h"
#include "tests/driver/child_process.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"

namespace {

using io_test::Catch;
using RetryTest = io_test::TempFolderTest;

// Traces are picked by these format strings, so they have to match the library's text exactly; a
// changed wording there would look like no retries at all.
constexpr wchar_t kDeniedLine[] = L"Error ERROR_ACCESS_DENIED (attempt %u from %u) for the file '%ls'";
constexpr wchar_t kBusyLine[] = L"Error %d (attempt %u from %u) for the file '%ls'";
constexpr wchar_t kProbeLine[] = L"%hs: wstrName='%ls', bReadOnly=%u";

// A plan that answers from a script of errors (0 ends it) and records its
// pauses and probes instead of sleeping and touching the disk.
struct ScriptedCall {
    std::vector<DWORD> vecErrors;
    // Moves only while the script lasts. Attempts past its end succeed but are not counted, so a
    // script must be at least as long as the attempts a test expects.
    size_t nNext = 0;
    std::vector<unsigned> vecPauses;
    std::vector<std::wstring> vecProbed;

    // The functions keep a pointer to this object, so it must outlive the plan and stay where it
    // is.
    ZTSTD_IO::RetryPlan Plan(bool bCreateFile) {
        ZTSTD_IO::RetryPlan plan;
        plan.attempt = [this]() -> DWORD { return nNext < vecErrors.size() ? vecErrors[nNext++] : 0; };
        plan.pause = [this](unsigned n) { vecPauses.push_back(n); };
        plan.probe = [this](const std::wstring& wstrName, bool, bool) { vecProbed.push_back(wstrName); };
        plan.bSharingIsDenial = bCreateFile;
        plan.wstrName1 = L"C:\\held\\file.bin";
        return plan;
    }
    size_t Attempts() const { return nNext; }
};

std::vector<DWORD> Repeat(DWORD dwError, size_t n) { return std::vector<DWORD>(n, dwError); }

std::vector<DWORD> Concat(std::vector<DWORD> a, const std::vector<DWORD>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Denials may be retried 300 times and busy errors 100 times, against one shared counter. After
// 150 denials the first busy error finds the counter at 150, past 100, and is returned by attempt
// 151 without a line. After 50 busy errors, 250 denials fill the counter to 300, and attempt 301
// returns the denial.
TEST_F(RetryTest, OneCounterServesBothLimits) {
    const struct {
        const char* szCase;
        std::vector<DWORD> vecScript;
        bool bCreateFile;
        DWORD dwResult;
        size_t nAttempts;
        size_t nDeniedLines;
        size_t nBusyLines;
        size_t nProbes;
    } rows[] = {
        // After 150 denials the counter is past the busy limit.
        {"denials then busy", Concat(Repeat(5, 150), Repeat(ERROR_SHARING_VIOLATION, 5)), false,
         ERROR_SHARING_VIOLATION, 151, 150, 0, 1},
        // Busy errors count toward the denial limit too.
        {"busy then denials", Concat(Repeat(ERROR_USER_MAPPED_FILE, 50), Repeat(5, 400)), false, 5, 301, 250, 50, 1},
        {"denials only", Repeat(5, 400), false, 5, 301, 300, 0, 1},
        {"busy only", Repeat(ERROR_USER_MAPPED_FILE, 200), false, ERROR_USER_MAPPED_FILE, 101, 0, 100, 0},
        // The open counts a sharing violation as a denial.
        {"open sharing violation", Concat(Repeat(ERROR_SHARING_VIOLATION, 3), {0}), true, 0, 4, 3, 0, 1},
        {"other error", {ERROR_FILE_NOT_FOUND}, false, ERROR_FILE_NOT_FOUND, 1, 0, 0, 0},
        {"denied then other", {5, 5, ERROR_PATH_NOT_FOUND}, false, ERROR_PATH_NOT_FOUND, 3, 2, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szCase);
        ScriptedCall call;
        call.vecErrors = row.vecScript;
        TraceCapture capture(1);
        EXPECT_EQ(row.dwResult, ZTSTD_IO::RunRetrying(call.Plan(row.bCreateFile)));
        EXPECT_EQ(row.nAttempts, call.Attempts());
        // There is a pause between two attempts but none after the last, and each gets the number
        // of retries so far, which the loop below compares with its index.
        EXPECT_EQ(row.nAttempts - 1, call.vecPauses.size());
        for (size_t i = 0; i < call.vecPauses.size(); ++i)
            ASSERT_EQ(i, call.vecPauses[i]);
        const auto denied = capture.StartingWith(kDeniedLine);
        const auto busy = capture.StartingWith(kBusyLine);
        EXPECT_EQ(row.nDeniedLines, denied.size());
        EXPECT_EQ(row.nBusyLines, busy.size());
        if (!denied.empty()) {
            EXPECT_EQ(300u, denied.front().vecNumbers[1]);
            EXPECT_EQ(L"C:\\held\\file.bin", denied.front().vecTexts[2]);
        }
        if (!busy.empty()) {
            // Number 0 of this line is the error, 1 the attempt and 2 the limit. The first busy
            // line is at attempt 0 because the rows that write any start with busy errors.
            EXPECT_EQ(0u, busy.front().vecNumbers[1]);
            EXPECT_EQ(100u, busy.front().vecNumbers[2]);
        }
        // The probe belongs to the first denial: hundreds of denials still give one, busy errors
        // alone give none.
        EXPECT_EQ(row.nProbes, call.vecProbed.size());
    }
}

TEST_F(RetryTest, AttemptLinesCountFromZero) {
    ScriptedCall call;
    call.vecErrors = {5, 5, 5, 0};
    TraceCapture capture(1);
    EXPECT_EQ(0u, ZTSTD_IO::RunRetrying(call.Plan(false)));
    const auto denied = capture.StartingWith(kDeniedLine);
    ASSERT_EQ(3u, denied.size());
    for (size_t i = 0; i < denied.size(); ++i)
        EXPECT_EQ(i, denied[i].vecNumbers[0]);
}

TEST_F(RetryTest, EachNameIsProbedOnceWithItsFlag) {
    ScriptedCall call;
    call.vecErrors = {5, 5, 5, 5, 0};
    ZTSTD_IO::RetryPlan plan = call.Plan(false);
    plan.wstrName2 = L"C:\\held\\target.bin";
    // The flag belongs to the first name only, so the second is probed with false. Four denials
    // still give just one probe for each name.
    plan.bName1ReadOnly = true;
    std::vector<std::pair<bool, bool>> vecFlags;
    plan.probe = [&](const std::wstring& wstrName, bool bReadOnly, bool bAsFile) {
        call.vecProbed.push_back(wstrName);
        vecFlags.emplace_back(bReadOnly, bAsFile);
    };
    EXPECT_EQ(0u, ZTSTD_IO::RunRetrying(plan));
    ASSERT_EQ(2u, call.vecProbed.size());
    EXPECT_EQ(L"C:\\held\\file.bin", call.vecProbed[0]);
    EXPECT_EQ(L"C:\\held\\target.bin", call.vecProbed[1]);
    EXPECT_EQ(std::make_pair(true, false), vecFlags[0]);
    EXPECT_EQ(std::make_pair(false, false), vecFlags[1]);
}

// An error raised by the probe leaves the loop at once: nine scripted denials remain unused.
TEST_F(RetryTest, ProbeRaisingEndsTheCall) {
    ScriptedCall call;
    call.vecErrors = Repeat(5, 10);
    ZTSTD_IO::RetryPlan plan = call.Plan(false);
    plan.probe = [](const std::wstring&, bool, bool) {
        ZTSTD_ThrowLastErrorCode(ERROR_ACCESS_DENIED, __FILE__, __LINE__, false);
    };
    EXPECT_EQ(ZTSTD_ERR::SystemError, Catch([&] { ZTSTD_IO::RunRetrying(plan); }).nCode);
    EXPECT_EQ(1u, call.Attempts());
}

TEST_F(RetryTest, PauseTableGrowsToItsTenthStep) {
    const int expected[][2] = {{50, 100},  {100, 200}, {150, 300}, {200, 400}, {250, 500}, {300, 600},
                               {350, 700}, {400, 800}, {450, 900}, {500, 1000}, {500, 1000}, {500, 1000}};
    // The lower bound is 50 ms for each step and the upper one twice that: n = 3 gives 200 to 400.
    // From n = 9 on it stays at 500 to 1000.
    for (unsigned n = 0; n < 12; ++n) {
        int nMin = 0, nMax = 0;
        ZTSTD_IO::GetPauseBounds(n, nMin, nMax);
        EXPECT_EQ(expected[n][0], nMin) << n;
        EXPECT_EQ(expected[n][1], nMax) << n;
    }
    const DWORD dwStart = GetTickCount();
    ZTSTD_IO::RandomPause(0);
    const DWORD dwElapsed = GetTickCount() - dwStart;
    // Step 0 pauses for 50 to 100 ms; the wider limits leave room for the coarse tick count and a
    // busy machine.
    EXPECT_GE(dwElapsed, 40u);
    EXPECT_LT(dwElapsed, 1000u);
}

TEST_F(RetryTest, MissingFileIsDeletedAfterOneAttempt) {
    TraceCapture capture(5);
    ZTSTD_IO::PathParams params;
    const std::wstring wstrPath = Path(L"missing.txt");
    params.szwName = wstrPath.c_str();
    // A missing file is neither a denial nor busy, so its code comes back after one attempt, with
    // no retry line and no probe.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ZTSTD_IO::Win32_DeleteFile(false, params, wstrPath, L""));
    EXPECT_TRUE(capture.StartingWith(L"Error ERROR_ACCESS_DENIED").empty());
    EXPECT_TRUE(capture.StartingWith(kProbeLine).empty());
    // One level up, a missing file or a missing folder is reported as false and not raised.
    EXPECT_FALSE(ZTSTD_Unlink3(wstrPath.c_str(), true, true));
    EXPECT_FALSE(ZTSTD_Unlink3(Path(L"nofolder\\missing.txt").c_str(), true, true));
}

TEST_F(RetryTest, RealProbeRunsOncePerCall) {
    const std::wstring wstrPath = Path(L"busy.bin");
    io_test::WriteBytes(wstrPath, "x");
    ScriptedCall call;
    call.vecErrors = {5, 5, 5, 0};
    ZTSTD_IO::RetryPlan plan = call.Plan(false);
    plan.probe = nullptr;  // the real one: the folder is writable, the file is not read-only
    plan.wstrName1 = wstrPath;
    TraceCapture capture(5);
    EXPECT_EQ(0u, ZTSTD_IO::RunRetrying(plan));
    // Three denials, but one probe line: the real probe is also run once per call.
    EXPECT_EQ(1u, capture.StartingWith(kProbeLine).size());
    // The probe file was made with delete-on-close: nothing is left.
    std::vector<std::wstring> vecLeft;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((m_wstrDir + L"\\*").c_str(), &data);
    do {
        if (data.cFileName[0] != L'.')
            vecLeft.push_back(data.cFileName);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    EXPECT_EQ(std::vector<std::wstring>{L"busy.bin"}, vecLeft);
}

// Retrying cannot help against the read-only attribute, so the probe raises at the first denial,
// carrying the denial's code 5, and the other nine answers are never asked for.
TEST_F(RetryTest, ReadOnlyFileFailsAtTheFirstDenial) {
    const std::wstring wstrPath = Path(L"ro.bin");
    io_test::WriteBytes(wstrPath, "x");
    SetFileAttributesW(wstrPath.c_str(), FILE_ATTRIBUTE_READONLY);
    ScriptedCall call;
    call.vecErrors = Repeat(5, 10);
    ZTSTD_IO::RetryPlan plan = call.Plan(true);
    plan.probe = nullptr;
    plan.wstrName1 = wstrPath;
    TraceCapture capture(1);
    const io_test::Raised r = Catch([&] { ZTSTD_IO::RunRetrying(plan); });
    EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
    EXPECT_EQ(5, r.nSubcode);
    EXPECT_EQ(1u, call.Attempts());
    EXPECT_EQ(1u, capture.StartingWith(L"%hs: '%ls' has read-only attribute").size());
    // Read-only opens are not refused for the attribute.
    plan.bName1ReadOnly = true;
    // The plan still reads from this object, so resetting the position and the script is enough to
    // run it again.
    call.nNext = 0;
    call.vecErrors = {5, 0};
    EXPECT_EQ(0u, ZTSTD_IO::RunRetrying(plan));
    SetFileAttributesW(wstrPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows denies both calls on a folder, the same error as for a file held for a moment. A full
// round of 300 pauses of at least 50 ms would take 15 seconds or more, so staying under one second
// shows that no such round was run.
TEST_F(RetryTest, FolderOpenedOrDeletedAsAFileIsDeniedAtOnce) {
    const std::wstring wstrDir = Path(L"sub");
    CreateDirectoryW(wstrDir.c_str(), nullptr);
    const DWORD dwStart = GetTickCount();
    const io_test::Raised open = Catch([&] { ZTSTD::FileCreate2(wstrDir.c_str(), 1, 1, 0, true); });
    EXPECT_EQ(ZTSTD_ERR::SystemError, open.nCode);
    EXPECT_EQ(5, open.nSubcode);
    const io_test::Raised del = Catch([&] { ZTSTD_Unlink3(wstrDir.c_str(), true, true); });
    EXPECT_EQ(ZTSTD_ERR::SystemError, del.nCode);
    EXPECT_EQ(6, del.nNewestTemplate);
    EXPECT_LT(GetTickCount() - dwStart, 1000u);
    EXPECT_TRUE(io_test::Exists(wstrDir));
}

// The helper's exit code for the case, with ZTCS_UNIT_TEST set to the value.
DWORD RunRetryChild(const wchar_t* szwCase, const wchar_t* szwUnitTest, DWORD dwWaitMs) {
    // The variable is set for the child alone; this process keeps its own environment.
    agentdrv::StartOptions options;
    options.arguments = szwCase;
    options.environment[L"ZTCS_UNIT_TEST"] = szwUnitTest;
    agentdrv::ChildProcess child(agentdrv::OwnModuleDir() + L"io_retry_child.exe", options);
    // A child that does not end in time gives 0xDEAD, which is not among the exit codes the tables
    // expect.
    return child.Wait(dwWaitMs).value_or(0xDEAD);
}

// Exhaustion ends a unit-test process; elsewhere the error comes back.
TEST(RetryExhaustion, StopsTheProcessOnlyInUnitTestMode) {
    const struct {
        const wchar_t* szwUnitTest;
        DWORD dwExit;
    } rows[] = {{L"1", 1}, {L"", 5}};
    for (const auto& row : rows)
        EXPECT_EQ(row.dwExit, RunRetryChild(L"exhaust", row.szwUnitTest, 60000)) << row.szwUnitTest;
}

TEST(FileUnitTestValue, IsCapturedAtStart) {
    // The value is fixed when a process starts, so each row needs a child of its own. Of the three
    // values only "1" turns the mode on; "yes" does not.
    const struct {
        const wchar_t* szwUnitTest;
        DWORD dwExit;
    } rows[] = {{L"1", 1}, {L"", 0}, {L"yes", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(row.dwExit, RunRetryChild(L"unit-value", row.szwUnitTest, 30000)) << row.szwUnitTest;
}
