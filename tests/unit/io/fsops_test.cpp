/*
 * Checks the functions that test, delete, copy, create and move files and folders by running them
 * on small trees in the fixture's folder. A test builds its tree, makes the call and then looks at
 * the disk again through ReadAll and Exists. Failures are caught into a Raised record, whose
 * newest template number tells which operation described the error and whose location parameters 3
 * and 4 carry the paths. Where the inner steps matter, a TraceCapture is set up before the call
 * and its texts are compared afterwards.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "std/err/errcodes.h"
#include "std/io/ztfsops.h"
#include "std/io/ztrenamebycopy.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"

namespace {

using io_test::Catch;
using io_test::Exists;
using io_test::Raised;
using FsOpsTest = io_test::TempFolderTest;

// Answers the text "<missing>" when the file cannot be opened, so a comparison fails readably
// instead of stopping the test. It returns at most 256 bytes, enough for the short contents used
// here. A file that another handle holds without sharing reads as missing too.
std::string ReadAll(const std::wstring& wstrPath) {
    HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buf[256] = {};
    DWORD dw = 0;
    ReadFile(h, buf, sizeof(buf), &dw, nullptr);
    CloseHandle(h);
    return std::string(buf, dw);
}

}  // namespace

TEST_F(FsOpsTest, ExistenceTests) {
    io_test::WriteBytes(Path(L"f.txt"), "f");
    EXPECT_TRUE(ZTSTD_IfExists(Path(L"f.txt").c_str()));
    EXPECT_TRUE(ZTSTD_IfExists(m_wstrDir.c_str()));
    EXPECT_FALSE(ZTSTD_IfExists(Path(L"none.txt").c_str()));
    EXPECT_FALSE(ZTSTD_IfExists(Path(L"nodir\\none.txt").c_str()));
    EXPECT_FALSE(ZTSTD_IfExists(L""));
    EXPECT_FALSE(ZTSTD_IfExists(nullptr));
    // The raising form still answers false for a path whose folder is missing; it raises for the
    // empty path, which the plain form answers with false.
    EXPECT_FALSE(ZTSTD_IfExists3(Path(L"nodir\\none.txt").c_str(), true));
    const Raised r = Catch([] { ZTSTD_IfExists3(L"", true); });
    EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"szwFileName"));
}

TEST_F(FsOpsTest, DirectoryTestRaisesForAMissingPath) {
    io_test::WriteBytes(Path(L"f.txt"), "f");
    EXPECT_TRUE(ZTSTD_IsDirectory(m_wstrDir.c_str()));
    EXPECT_FALSE(ZTSTD_IsDirectory(Path(L"f.txt").c_str()));
    // The missing last part and the missing folder above it are told apart by code, while both
    // carry template 3 and the full path.
    const struct {
        std::wstring wstrPath;
        int nCode;
    } rows[] = {{Path(L"none"), ZTSTD_ERR::NotFound}, {Path(L"nodir\\none"), 1205}};
    for (const auto& row : rows) {
        const Raised r = Catch([&] { ZTSTD_IsDirectory(row.wstrPath.c_str()); });
        EXPECT_EQ(row.nCode, r.nCode);
        EXPECT_EQ(3, r.nNewestTemplate);
        EXPECT_EQ(row.wstrPath, r.wstrLocPar3);
    }
}

// A drive root lists no "." and "..": R: holds two files, Q: nothing (links
// the test wrapper keeps in the prefix).
TEST_F(FsOpsTest, EmptinessIsDecidedByNamesNotByCount) {
    CreateDirectoryW(Path(L"empty").c_str(), nullptr);
    CreateDirectoryW(Path(L"one").c_str(), nullptr);
    io_test::WriteBytes(Path(L"one\\x"), "x");
    // An ordinary empty folder lists "." and "..", two entries, just as many as the root R: with
    // its two files. A test by count would take one for the other. The fixture's folder is not
    // empty because it holds "empty" and "one".
    const struct {
        std::wstring wstrPath;
        bool bEmpty;
    } rows[] = {{Path(L"empty"), true}, {Path(L"one"), false}, {m_wstrDir, false},
                {L"R:\\", false},       {L"R:", false},        {L"Q:\\", true}};
    for (const auto& row : rows)
        EXPECT_EQ(row.bEmpty, ZTSTD_IsEmptyDirectory(row.wstrPath.c_str())) << row.wstrPath;
    const Raised r = Catch([&] { ZTSTD_IsEmptyDirectory(Path(L"none").c_str()); });
    // The missing folder gives the path code here, where ZTSTD_IsDirectory answers NotFound for
    // the same kind of path.
    EXPECT_EQ(1205, r.nCode);
    EXPECT_EQ(3, r.nNewestTemplate);
}

TEST_F(FsOpsTest, UnlinkAnswersFalseForMissingFiles) {
    io_test::WriteBytes(Path(L"f.txt"), "f");
    EXPECT_TRUE(ZTSTD_Unlink3(Path(L"f.txt").c_str(), true, true));
    EXPECT_FALSE(Exists(Path(L"f.txt")));
    // A file that is already gone is a normal answer, so false comes back whatever bRaise says.
    for (bool bRaise : {true, false}) {
        EXPECT_FALSE(ZTSTD_Unlink3(Path(L"f.txt").c_str(), bRaise, true));
        EXPECT_FALSE(ZTSTD_Unlink3(Path(L"nodir\\f.txt").c_str(), bRaise, true));
    }
    CreateDirectoryW(Path(L"sub").c_str(), nullptr);
    // Unlinking a folder is a real failure; bRaise set to false turns it into a plain false.
    EXPECT_FALSE(ZTSTD_Unlink3(Path(L"sub").c_str(), false, true));
    // A null path raises even with bRaise off, since the flag covers failed deletions and not bad
    // arguments.
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([] { ZTSTD_Unlink3(nullptr, false, true); }).nCode);
}

TEST_F(FsOpsTest, CopyFileOverwritesAndNamesBothFiles) {
    io_test::WriteBytes(Path(L"src"), "new");
    io_test::WriteBytes(Path(L"dst"), "old");
    ZTSTD_CopyFile2(Path(L"src").c_str(), Path(L"dst").c_str());
    EXPECT_EQ("new", ReadAll(Path(L"dst")));
    const Raised r = Catch([&] { ZTSTD_CopyFile2(Path(L"none").c_str(), Path(L"dst").c_str()); });
    EXPECT_EQ(ZTSTD_ERR::NotFound, r.nCode);
    EXPECT_EQ(5, r.nNewestTemplate);
    // Parameter 3 is the source and parameter 4 the target, so the message can name both.
    EXPECT_EQ(Path(L"none"), r.wstrLocPar3);
    EXPECT_EQ(Path(L"dst"), r.wstrLocPar4);
}

TEST_F(FsOpsTest, CopyPathCopiesTheTree) {
    CreateDirectoryW(Path(L"from").c_str(), nullptr);
    CreateDirectoryW(Path(L"from\\sub").c_str(), nullptr);
    CreateDirectoryW(Path(L"from\\sub\\deeper").c_str(), nullptr);
    io_test::WriteBytes(Path(L"from\\a"), "a");
    io_test::WriteBytes(Path(L"from\\sub\\b"), "b");
    io_test::WriteBytes(Path(L"from\\sub\\deeper\\c"), "c");
    // The folder "to" does not exist yet, so the copy has to create the target's parents as well.
    ZTSTD_CopyPath2(Path(L"from").c_str(), Path(L"to\\copy").c_str());
    EXPECT_EQ("a", ReadAll(Path(L"to\\copy\\a")));
    EXPECT_EQ("b", ReadAll(Path(L"to\\copy\\sub\\b")));
    EXPECT_EQ("c", ReadAll(Path(L"to\\copy\\sub\\deeper\\c")));
    EXPECT_EQ("a", ReadAll(Path(L"from\\a")));
}

TEST_F(FsOpsTest, CreatePathMakesTheMissingLevelsInOrder) {
    TraceCapture capture(4);
    const std::wstring wstrDeep = Path(L"l1\\l2\\l3");
    ZTSTD_CreatePath3(wstrDeep.c_str(), true);
    EXPECT_TRUE(ZTSTD_IsDirectory(wstrDeep.c_str()));
    std::vector<std::wstring> vecCreated;
    // Insert 3 is the result, and 0 means the folder was made by that call. Filtering on it drops
    // attempts on levels that already exist or whose parent is still missing, which leaves the
    // creations in order.
    for (const CapturedTrace& t : capture.StartingWith(L"%hs(szwDir='%ls', bFailIfAccessIsDenied=%u) returns 0x%X"))
        if (t.vecNumbers[3] == 0)
            vecCreated.push_back(t.vecTexts[1]);
    EXPECT_EQ((std::vector<std::wstring>{Path(L"l1"), Path(L"l1\\l2"), wstrDeep}), vecCreated);

    // Existing folders, doubled and trailing separators pass.
    ZTSTD_CreatePath3(wstrDeep.c_str(), true);
    ZTSTD_CreatePath3((m_wstrDir + L"\\\\x1\\\\x2\\").c_str(), true);
    EXPECT_TRUE(ZTSTD_IsDirectory(Path(L"x1\\x2").c_str()));

    // A file on the way, or at the path itself, is no folder.
    io_test::WriteBytes(Path(L"file"), "f");
    for (const std::wstring& wstrPath : {Path(L"file\\below\\more"), Path(L"file")}) {
        const Raised r = Catch([&] { ZTSTD_CreatePath3(wstrPath.c_str(), true); });
        EXPECT_EQ(1210, r.nCode) << wstrPath;
        EXPECT_EQ(3, r.nNewestTemplate);
        // The error names the path that was asked for, not the level at which the file stood in
        // the way: "file\below\more" is reported whole.
        EXPECT_EQ(wstrPath, r.wstrLocPar3);
    }
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([] { ZTSTD_CreatePath3(L"", true); }).nCode);
}

TEST_F(FsOpsTest, FolderRemovalRetriesOnceWhenNotEmpty) {
    CreateDirectoryW(Path(L"empty").c_str(), nullptr);
    EXPECT_TRUE(ZTSTD_RemoveDirectory(Path(L"empty").c_str()));
    EXPECT_FALSE(Exists(Path(L"empty")));
    // A folder that is already gone gives false, not an error.
    EXPECT_FALSE(ZTSTD_RemoveDirectory(Path(L"empty").c_str()));
    CreateDirectoryW(Path(L"full").c_str(), nullptr);
    io_test::WriteBytes(Path(L"full\\x"), "x");
    const DWORD dwStart = GetTickCount();
    const Raised r = Catch([&] { ZTSTD_RemoveDirectory(Path(L"full").c_str()); });
    const DWORD dwElapsed = GetTickCount() - dwStart;
    EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
    EXPECT_EQ(static_cast<int>(ERROR_DIR_NOT_EMPTY), r.nSubcode);
    EXPECT_EQ(7, r.nNewestTemplate);
    // A refusal without the retry would be back almost at once, so the elapsed time shows the
    // pause. The folder is still full after it, and the error of that state is raised.
    EXPECT_GE(dwElapsed, 950u);  // the one late retry
}

TEST_F(FsOpsTest, RenameReplacesFilesAndMovesFolders) {
    io_test::WriteBytes(Path(L"a"), "a");
    io_test::WriteBytes(Path(L"b"), "b");
    // The target exists and is replaced, unlike with ZTSTD_RenamePath2 further down.
    ZTSTD_Rename2(Path(L"a").c_str(), Path(L"b").c_str());
    EXPECT_EQ("a", ReadAll(Path(L"b")));
    EXPECT_FALSE(Exists(Path(L"a")));
    CreateDirectoryW(Path(L"d").c_str(), nullptr);
    io_test::WriteBytes(Path(L"d\\x"), "x");
    ZTSTD_Rename2(Path(L"d").c_str(), Path(L"e").c_str());
    EXPECT_EQ("x", ReadAll(Path(L"e\\x")));
    const Raised r = Catch([&] { ZTSTD_Rename2(Path(L"none").c_str(), Path(L"z").c_str()); });
    // The missing source stays a SystemError with the Win32 code as subcode, where ZTSTD_CopyFile2
    // answers NotFound for it.
    EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
    EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND), r.nSubcode);
    EXPECT_EQ(4, r.nNewestTemplate);
    EXPECT_EQ(Path(L"none"), r.wstrLocPar3);
    EXPECT_EQ(Path(L"z"), r.wstrLocPar4);

    ZTSTD_RenamePath2(Path(L"b").c_str(), Path(L"c").c_str());
    EXPECT_EQ("a", ReadAll(Path(L"c")));
    io_test::WriteBytes(Path(L"b"), "b");
    // No replacing here: the target stays.
    EXPECT_TRUE(Catch([&] { ZTSTD_RenamePath2(Path(L"b").c_str(), Path(L"c").c_str()); }).bRaised);
    EXPECT_EQ("a", ReadAll(Path(L"c")));
}

TEST_F(FsOpsTest, CopyFallbackMovesAFileAndCleansOnlyWhatItMade) {
    io_test::WriteBytes(Path(L"src"), "s");
    ZTSTD_IO::RenameByCopy(Path(L"src").c_str(), Path(L"dst").c_str());
    EXPECT_EQ("s", ReadAll(Path(L"dst")));
    EXPECT_FALSE(Exists(Path(L"src")));

    // A folder whose file is held cannot be copied whole: the copy it began
    // is deleted again, and the first error is the one raised.
    CreateDirectoryW(Path(L"dir").c_str(), nullptr);
    io_test::WriteBytes(Path(L"dir\\held"), "h");
    // Share mode 0 keeps others from opening the file, so copying "dir" fails at this file, after
    // the target folder was begun.
    HANDLE hHeld = CreateFileW(Path(L"dir\\held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    {
        TraceCapture capture(5);
        const Raised r = Catch([&] { ZTSTD_IO::RenameByCopy(Path(L"dir").c_str(), Path(L"newdir").c_str()); });
        EXPECT_TRUE(r.bRaised);
        // Template 5 is the one a failed file copy adds, which shows that the copy's error came
        // through and not one from the cleaning up.
        EXPECT_EQ(5, r.nNewestTemplate);
        const auto failed = capture.StartingWith(L"ZTSTD_RenamePath('%ls', '%ls') copy/delete method failed");
        ASSERT_EQ(1u, failed.size());
        EXPECT_EQ(0u, failed[0].vecNumbers[2]);
        EXPECT_FALSE(Exists(Path(L"newdir")));
    }
    // A target that was there before is left alone.
    CreateDirectoryW(Path(L"kept").c_str(), nullptr);
    io_test::WriteBytes(Path(L"kept\\mine"), "m");
    // The same copy fails again, but now into a folder that existed before, so cleaning up must
    // not delete it or its file.
    EXPECT_TRUE(Catch([&] { ZTSTD_IO::RenameByCopy(Path(L"dir").c_str(), Path(L"kept").c_str()); }).bRaised);
    // Has to come before the last check: while this handle is open, ReadAll could not open
    // "dir\held" and would answer "<missing>".
    CloseHandle(hHeld);
    EXPECT_EQ("m", ReadAll(Path(L"kept\\mine")));
    // The source is deleted only after a complete copy, so two failed moves leave it whole.
    EXPECT_EQ("h", ReadAll(Path(L"dir\\held")));
}
