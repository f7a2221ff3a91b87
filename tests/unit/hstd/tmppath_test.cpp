// The temporary-folder object: the per-user folder's name and path, names
// for temporary files, the fallback root, and the module's registration.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "std/base/cpointer.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/zttmppath.h"
#include "tests/support/child_run.h"
#include "tests/support/framework_up.h"
#include "tests/support/tmp_user_id.h"
#include "tests/support/trace_capture.h"

namespace {

using ZTSTD::ZTSTDTMP::GetTmpData;
using ZTSTD::ZTSTDTMP::TmpData;

class TmpPathTest : public FrameworkUp {};

TEST_F(TmpPathTest, UserFolderNameFollowsTheUsersSidAndTheSuffix) {
    const ZTSTD::CPointer<TmpData> pData = GetTmpData();
    EXPECT_EQ(testsupport::ExpectedTmpUserId(L""), pData->m_wstrUserId);
    // Every Wine user has this SID; the name is then fixed.
    if (testsupport::TokenUserSidHex() == L"010500000000000515000000000000000000000000000000E8030000") {
        EXPECT_EQ(L"ztcv-085626B390AD8077", pData->m_wstrUserId);
    }
    EXPECT_EQ(pData->m_wstrSysRoot + pData->m_wstrUserId, pData->m_wstrUserPath);  // the root ends with "\"
    EXPECT_EQ(pData->m_wstrUserPath, pData->GetFullPath());

    // The suffix is changed after the shared data was fetched, so pData keeps the name without a
    // suffix while TmpGetUserId works out a new one. It is reset before the checks so that later
    // tests in this process start with an empty suffix.
    ZTSTD::SetLlSuffix(L"x");
    const std::wstring wstrWithSuffix = ZTSTD::ZTSTDTMP::TmpGetUserId();
    ZTSTD::SetLlSuffix(L"");
    // The expected name is built from "_x", not "x": the suffix enters it in its form for names,
    // underscore included.
    EXPECT_EQ(testsupport::ExpectedTmpUserId(L"_x"), wstrWithSuffix);
    EXPECT_NE(pData->m_wstrUserId, wstrWithSuffix);
}

TEST_F(TmpPathTest, TemporaryFileNamesAreUuidsInTheRoot) {
    const ZTSTD::CPointer<TmpData> pData = GetTmpData();
    const std::wstring wstrName = ZTSTD_MakeTmpFileName(L".cloud");
    // Position 0 means that the name starts with the root. The check must end the test on failure,
    // since the substr below cuts by the root's length.
    ASSERT_EQ(0u, wstrName.find(pData->m_wstrSysRoot)) << wstrName;
    const std::wstring wstrRest = wstrName.substr(pData->m_wstrSysRoot.size());
    EXPECT_TRUE(std::regex_match(wstrRest, std::wregex(L"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"
                                                       L"\\.cloud")))
        << wstrRest;
    EXPECT_NE(wstrName, ZTSTD_MakeTmpFileName(L".cloud"));
    // ".cloud" has six characters and a UUID in text form has a fixed length, so a null extension
    // must give a name exactly six shorter.
    EXPECT_EQ(wstrName.size() - 6, ZTSTD_MakeTmpFileName(nullptr).size());
    // Making a name must not create the file; that is left to the caller.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wstrName.c_str()));
}

TEST(TmpPathProcesses, TwoProcessesAgreeAndAnotherSuffixDiffers) {
    // The child takes the suffix as its argument and prints three lines. As the checks here and in
    // the next test use them, they are the root, the user folder's name and the full path.
    const std::wstring wstrChild = testsupport::OwnFolder() + L"tmppath_child.exe";
    const testsupport::ChildResult first = testsupport::RunChild(wstrChild, L"");
    const testsupport::ChildResult second = testsupport::RunChild(wstrChild, L"");
    const testsupport::ChildResult other = testsupport::RunChild(wstrChild, L"x");
    // The line counts are asserted first because the checks below index into the vectors.
    ASSERT_EQ(3u, first.vecLines.size());
    ASSERT_EQ(3u, second.vecLines.size());
    ASSERT_EQ(3u, other.vecLines.size());
    EXPECT_EQ(testsupport::ExpectedTmpUserId(L""), first.vecLines[1]);
    EXPECT_EQ(first.vecLines[1], second.vecLines[1]);
    EXPECT_EQ(testsupport::ExpectedTmpUserId(L"_x"), other.vecLines[1]);
}

TEST(TmpPathProcesses, AMissingTemporaryFolderFallsBackToTheWindowsOne) {
    wchar_t szwWindowsTemp[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%WINDIR%\\Temp", szwWindowsTemp, MAX_PATH);
    // Both variables name the same missing folder, so neither can supply a usable root and the
    // fallback must be taken.
    const std::wstring wstrEnv = agentdrv::EnvironmentBlock(
        {{L"TMP", L"C:\\no-such-folder-for-tmp"}, {L"TEMP", L"C:\\no-such-folder-for-tmp"}});
    const testsupport::ChildResult result =
        testsupport::RunChild(testsupport::OwnFolder() + L"tmppath_child.exe", L"", wstrEnv.c_str());
    ASSERT_EQ(3u, result.vecLines.size());
    EXPECT_EQ(szwWindowsTemp, result.vecLines[0]);
    // The fallback root is printed without a backslash at its end, so the expected full path adds
    // one before the folder name.
    EXPECT_EQ(std::wstring(szwWindowsTemp) + L"\\" + testsupport::ExpectedTmpUserId(L""), result.vecLines[2]);
}

TEST(TmpPathModule, OnlyTheFirstRegistrationIsTraced) {
    // The capture has to start before the framework does, or a registration line written during
    // start-up would be missed.
    TraceCapture capture(7);
    ZTSTD_Initialize();
    ZTCV_LazyInit_ZTTMP_Init();
    ZTCV_LazyInit_ZTTMP_Deinit();
    ZTSTD_Deinitialize();
    const std::vector<CapturedTrace> lazy = capture.StartingWith(L"LAZY_INIT %hs, %hs@%d");
    // One ZTTMP line is expected for the whole sequence: start-up and the explicit init call
    // together must not leave two. Lines of other modules share the format and are passed over by
    // their first text.
    int nTmp = 0;
    for (const CapturedTrace& t : lazy)
        if (t.vecTexts[0] == L"ZTTMP") {
            ++nTmp;
            EXPECT_EQ(1, t.nLevel);
            EXPECT_EQ(L"ZTSTD", t.wstrModule);
            EXPECT_NE(std::wstring::npos, t.vecTexts[1].find(L"zttmppath")) << t.vecTexts[1];
        }
    EXPECT_EQ(1, nTmp);
}

}  // namespace
