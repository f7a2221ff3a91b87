// Deleting trees on real folders; the guard in child processes, since it
// stops the process it runs in.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "io_fixture.h"
#include "io_holder.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/io/ztdeletepath.h"
#include "support/child_run.h"
#include "support/trace_capture.h"

namespace {

using io_test::Catch;
using io_test::Exists;
using io_test::Raised;

class DeletePathTest : public io_test::TempFolderTest {
protected:
    // Five folder levels, each with a read-only file and a plain one.
    std::vector<std::wstring> MakeTree(const std::wstring& wstrRoot) {
        // Lists what was made, 5 folders and 10 files, so that a test can compare the count with
        // the deletions traced.
        std::vector<std::wstring> vecMade;
        std::wstring wstrLevel = wstrRoot;
        for (int i = 0; i < 5; ++i) {
            CreateDirectoryW(wstrLevel.c_str(), nullptr);
            vecMade.push_back(wstrLevel);
            for (const wchar_t* szwName : {L"ro.txt", L"plain.txt"}) {
                const std::wstring wstrFile = wstrLevel + L"\\" + szwName;
                io_test::WriteBytes(wstrFile, "x");
                vecMade.push_back(wstrFile);
            }
            // The attribute is set after the file has been written, because a read-only file
            // cannot be opened for writing.
            SetFileAttributesW((wstrLevel + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
            // The last pass still builds a path for "level5" but the loop ends before creating it;
            // the deepest folder is level4.
            wstrLevel += L"\\level" + std::to_wstring(i + 1);
        }
        return vecMade;
    }
};

TEST_F(DeletePathTest, MissingPathIsFalseInBothModesAndEmptyIsRefused) {
    // A missing path is an ordinary false, even when its parent is missing too, while an empty one
    // is a caller's error. Best effort does not soften that.
    for (bool bBestEffort : {false, true}) {
        EXPECT_FALSE(ZTSTD::DoDeletePath(Path(L"none").c_str(), bBestEffort));
        EXPECT_FALSE(ZTSTD::DoDeletePath(Path(L"none\\deeper").c_str(), bBestEffort));
        const Raised r = Catch([&] { ZTSTD::DoDeletePath(L"", bBestEffort); });
        EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"szPath"));
    }
    EXPECT_NE(std::wstring::npos, Catch([] { ZTSTD::DeletePathGuarded(nullptr); }).wstrMessage.find(L"szPath"));
}

// Every folder goes after everything in it, in both modes.
TEST_F(DeletePathTest, FiveLevelTreeWithReadOnlyFilesGoesInPostOrder) {
    // The two modes trace each deletion with different formats, so each row names the pair from
    // which the order is read back.
    struct Mode {
        bool bBestEffort;
        const wchar_t* szwFile;
        const wchar_t* szwDir;
    } modes[] = {{false, L"ZTSTD_Unlink2('%ls')\n", L"ZTSTD_RemoveDirectory('%ls', %u)\n"},
                 {true, L"oFileFunctor: '%ls'", L"oDirFunctor: '%ls'"}};
    for (const Mode& mode : modes) {
        const std::wstring wstrRoot = Path(mode.bBestEffort ? L"best" : L"strict");
        const std::vector<std::wstring> vecMade = MakeTree(wstrRoot);
        TraceCapture capture(5);
        EXPECT_TRUE(ZTSTD::DoDeletePath(wstrRoot.c_str(), mode.bBestEffort));
        EXPECT_FALSE(Exists(wstrRoot));
        std::vector<std::wstring> vecOrder;
        for (const CapturedTrace& t : capture.m_vecCalls)
            if (t.wstrFormat == mode.szwFile || t.wstrFormat == mode.szwDir)
                vecOrder.push_back(t.vecTexts[0]);
        // Equal counts mean that each of the 15 items was handed over once, with no second attempt
        // on the read-only files.
        ASSERT_EQ(vecMade.size(), vecOrder.size());
        // No later entry may lie below an earlier one: "strict" followed by "strict\ro.txt" would
        // fail. rfind with position 0 tests for a prefix, and the added backslash keeps a name
        // that merely begins the same from counting.
        for (size_t i = 0; i < vecOrder.size(); ++i)
            for (size_t j = i + 1; j < vecOrder.size(); ++j)
                EXPECT_NE(0u, vecOrder[j].rfind(vecOrder[i] + L"\\", 0)) << vecOrder[i] << " before " << vecOrder[j];
        EXPECT_EQ(wstrRoot, vecOrder.back());
        // Read-only files have to go without an error being raised and caught on the way, in best
        // effort too.
        EXPECT_TRUE(capture.StartingWith(L"#%zu, Error was caught in").empty());
    }
}

TEST_F(DeletePathTest, AReadOnlyFileAloneIsDeletedInBothModes) {
    for (bool bBestEffort : {false, true}) {
        const std::wstring wstrFile = Path(bBestEffort ? L"ro_best" : L"ro_strict");
        io_test::WriteBytes(wstrFile, "x");
        SetFileAttributesW(wstrFile.c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_TRUE(ZTSTD::DoDeletePath(wstrFile.c_str(), bBestEffort));
        EXPECT_FALSE(Exists(wstrFile));
    }
}

// Links are never entered: a folder link goes to the folder removal, any
// other reparse point to the file deletion.
TEST(DeleteStepFor, ReparsePointsAreRemovedNotFollowed) {
    // The reparse flag is looked at before the folder flag decides on entering: a folder with it
    // gives RemoveFolderLink, not EnterFolder. Read-only and archive flags change nothing.
    // Entering a link would delete what lies at its target, outside the tree.
    struct Row {
        DWORD dwAttributes;
        ZTSTD::DeleteStep step;
    } rows[] = {
        {FILE_ATTRIBUTE_NORMAL, ZTSTD::DeleteStep::DeleteFile},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, ZTSTD::DeleteStep::DeleteFile},
        {FILE_ATTRIBUTE_DIRECTORY, ZTSTD::DeleteStep::EnterFolder},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, ZTSTD::DeleteStep::EnterFolder},
        {FILE_ATTRIBUTE_REPARSE_POINT, ZTSTD::DeleteStep::DeleteFile},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, ZTSTD::DeleteStep::DeleteFile},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, ZTSTD::DeleteStep::RemoveFolderLink},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY,
         ZTSTD::DeleteStep::RemoveFolderLink},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.step, ZTSTD::DeleteStepFor(row.dwAttributes)) << std::hex << row.dwAttributes;
}

// A failing functor ends the walk with the deletion template naming the root.
TEST_F(DeletePathTest, StrictFailureCarriesTheRootAndStopsTheWalk) {
    const std::wstring wstrRoot = Path(L"tree");
    MakeTree(wstrRoot);
    int nFiles = 0;
    const Raised r = Catch([&] {
        // The file functor fails on its first call and the folder functor does nothing, so the
        // tree stays whole whatever the walk does. A count of 1 shows that the error ended the
        // walk instead of being collected.
        ZTSTD::DeletePath(
            wstrRoot, [&](const std::wstring&) { ++nFiles; ZTSTD_THROW_WIN32_UNMAPPED(ERROR_WRITE_PROTECT); },
            [](const std::wstring&) {});
    });
    EXPECT_EQ(1, nFiles);
    EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
    EXPECT_EQ(static_cast<int>(ERROR_WRITE_PROTECT), r.nSubcode);
    EXPECT_EQ(7, r.nNewestTemplate);
    // The error names the root passed to DeletePath, not the file on which the functor failed.
    EXPECT_EQ(wstrRoot, r.wstrLocPar3);
    EXPECT_TRUE(Exists(wstrRoot + L"\\level1\\level2"));
}

TEST_F(DeletePathTest, BestEffortLeavesAHeldFileAndItsFoldersAndTracesEachFailure) {
    const std::wstring wstrRoot = Path(L"tree");
    MakeTree(wstrRoot);
    const std::wstring wstrHeld = wstrRoot + L"\\level1\\level2\\ro.txt";
    // The hold of 20 seconds is meant to outlast the whole deletion; Kill ends it early at the
    // bottom of the test.
    io_test::Holder holder(L"hold-read", wstrHeld, 20000);
    ASSERT_TRUE(holder.IsHolding());
    TraceCapture capture(5);
    // True although part of the tree is left: in best effort the result does not tell whether
    // everything went.
    EXPECT_TRUE(ZTSTD::DoDeletePath(wstrRoot.c_str(), true));
    EXPECT_TRUE(Exists(wstrHeld));
    // The read-only attribute is cleared before the deletion is tried, and it is not put back when
    // the deletion fails.
    EXPECT_EQ(0u, GetFileAttributesW(wstrHeld.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(Exists(wstrRoot + L"\\level1\\level2\\plain.txt"));
    // The walk goes on past the failure: the held file's sibling, the folder below it and the
    // files above it are gone. What remains is the file and the chain of folders down to it.
    EXPECT_FALSE(Exists(wstrRoot + L"\\level1\\level2\\level3"));
    EXPECT_FALSE(Exists(wstrRoot + L"\\level1\\ro.txt"));
    EXPECT_FALSE(Exists(wstrRoot + L"\\plain.txt"));
    // The file and the three folders above it, each caught and traced at 5 and 2.
    std::vector<std::wstring> vecFailed;
    // Each failure is traced twice, so one level is picked to count it once. The order is that of
    // the walk: the held file first, then level2, level1 and the root, each failing because it is
    // not empty.
    for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in"))
        if (t.nLevel == 2)
            vecFailed.push_back(t.vecTexts[1]);
    EXPECT_EQ((std::vector<std::wstring>{L"oFileFunctor", L"oDirFunctor", L"oDirFunctor", L"oDirFunctor"}), vecFailed);
    // Lets go of the file, so that it no longer blocks the removal of the test's folder.
    holder.Kill();
}

TEST_F(DeletePathTest, StrictWaitsForAHolderThatLetsGo) {
    const std::wstring wstrRoot = Path(L"tree");
    MakeTree(wstrRoot);
    io_test::Holder holder(L"hold-read", wstrRoot + L"\\level1\\ro.txt", 1000);
    ASSERT_TRUE(holder.IsHolding());
    // Taken once the holder is known to hold the file, so part of the 1000 ms may have passed
    // already. That is why the check below asks for 700 and not the full second.
    const DWORD dwStart = GetTickCount();
    EXPECT_TRUE(ZTSTD::DoDeletePath(wstrRoot.c_str(), false));
    EXPECT_GE(GetTickCount() - dwStart, 700u);
    EXPECT_FALSE(Exists(wstrRoot));
    // An exit code of 0 shows that the holder finished by itself, so the deletion waited for it
    // and did not break in.
    EXPECT_EQ(0u, holder.ExitCode());
}

struct GuardRow {
    const wchar_t* szwCase;
    bool bStops;
};

// The guard stops the process in unit-test mode only, for the root, whatever
// lies above it and any leading part of its name.
TEST(CheckPathToClear, StopsOnTheTemporaryRootAndAboveInUnitTestModeOnly) {
    // Every case but "inside" must stop the process, the empty path and the shortened name
    // included. The mode and the case reach the child as one argument string, such as "unit root".
    const GuardRow rows[] = {{L"root", true},   {L"parent", true}, {L"drive", true},
                             {L"empty", true},  {L"short", true},  {L"inside", false}};
    for (const wchar_t* szwMode : {L"unit", L"off"}) {
        const bool bUnit = std::wstring(szwMode) == L"unit";
        for (const GuardRow& row : rows) {
            const testsupport::ChildResult result = testsupport::RunChild(
                testsupport::OwnFolder() + L"delpath_guard_child.exe", std::wstring(szwMode) + L" " + row.szwCase);
            // In "off" mode each case must pass, so the same table serves both modes.
            const bool bStops = bUnit && row.bStops;
            SCOPED_TRACE(std::wstring(szwMode) + L" " + row.szwCase);
            EXPECT_EQ(bStops ? 1u : 0u, result.dwExitCode);
            ASSERT_FALSE(result.vecLines.empty());
            if (bStops) {
                EXPECT_EQ(0u, result.vecLines[0].rfind(L"trace: ", 0));
                // The trace is the one line printed: a second would mean that the child ran on
                // after the guard.
                EXPECT_EQ(1u, result.vecLines.size());
            } else {
                EXPECT_EQ(L"passed", result.vecLines[0]);
            }
            // A path inside the root is really deleted in both modes, which shows that the guard
            // does not get in the way of normal clearing.
            if (std::wstring(row.szwCase) == L"inside") {
                EXPECT_EQ(L"deleted=1", result.vecLines.back());
            }
        }
    }
}

}  // namespace
