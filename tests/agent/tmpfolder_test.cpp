// At its end ombrel removes a per-user temporary folder left in the
// temporary root, unless another process holds the folder's ".lck"; with
// the trace off it does not even look.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/file_text.h"
#include "tests/driver/request.h"
#include "tests/support/temp_folder_test.h"
#include "tests/support/tmp_user_id.h"
#include "tests/support/trace_level_key.h"

namespace {

using agentdrv::RegValue;
using agentdrv::Request;

// The Debug key is machine-wide, so these runs are alone (_Serial).
// The test's folder is the temporary root.
class TmpFolder_Serial : public TempFolderTest {
protected:
    TmpFolder_Serial() : TempFolderTest(L"ombrel-tmp-") {}

    // Builds a left-over user folder with a subfolder and a file in it. The nesting matters:
    // RemoveDirectoryW fails on a folder that is not empty, so the contents have to be deleted as
    // well. The file handle closes when SetUp returns and does not stand in the way of that.
    void SetUp() override {
        TempFolderTest::SetUp();
        m_wstrUserPath = m_wstrFolder + L"\\" + testsupport::ExpectedTmpUserId(L"");
        ASSERT_TRUE(CreateDirectoryW(m_wstrUserPath.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_wstrUserPath + L"\\a").c_str(), nullptr));
        const ZTSTD::UniqueFileHandle file(CreateFileW((m_wstrUserPath + L"\\a\\b.txt").c_str(), GENERIC_WRITE, 0,
                                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD dwWritten = 0;
        WriteFile(file.Get(), "left", 4, &dwWritten, nullptr);
    }
    void SetTraceLevel(DWORD dwLevel) { ASSERT_TRUE(m_traceLevel.Set(dwLevel)); }

    // The lock file lies beside the user folder, not in it, so the tests check for the two
    // separately.
    std::wstring LockPath() const { return m_wstrUserPath + L".lck"; }
    bool Exists(const std::wstring& wstrPath) const {
        return GetFileAttributesW(wstrPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // A request of a mode that shows nothing, with the temporary root at the
    // test's folder.
    DWORD RunOmbrel() {
        Request request;
        request.Set(RegValue::Dword(L"ZTRVK_MSG_MODE", 3));
        agentdrv::StartOptions options;
        options.fullCommandLine = L"\"" + agentdrv::OmbrelPath() + L"\" GUIID=" + request.Id();
        // Windows looks at TMP before TEMP when it picks the temporary folder; both are set, so
        // either name leads to the test's folder.
        options.environmentBlock = agentdrv::EnvironmentBlock({{L"TMP", m_wstrFolder}, {L"TEMP", m_wstrFolder}});
        try {
            agentdrv::ChildProcess child(agentdrv::OmbrelPath(), options);
            // Two values other than the expected 0 tell failures apart: 0xFFFFFFFE for a time-out,
            // 0xFFFFFFFF when the child could not be started or waited for.
            return child.Wait(30000).value_or(0xFFFFFFFE);
        } catch (const agentdrv::DriverError&) {
            return 0xFFFFFFFF;
        }
    }

    std::vector<std::wstring> LogLines() const {
        const std::string bytes = agentdrv::ReadFileBytes(m_wstrFolder + L"\\$ombrel.log");
        // The log starts with a 3-byte UTF-8 byte order mark, cut off so that the first line
        // compares as plain text. A missing log reads as empty and gives no lines.
        return agentdrv::Utf8CrLfLines(bytes.size() > 3 ? bytes.substr(3) : std::string());
    }

    std::wstring m_wstrUserPath;
    testsupport::ScopedTraceLevel m_traceLevel;
};

TEST_F(TmpFolder_Serial, ALeftFolderIsRemovedWithItsLockFile) {
    SetTraceLevel(4);
    ASSERT_EQ(0u, RunOmbrel());
    EXPECT_FALSE(Exists(m_wstrUserPath));
    EXPECT_FALSE(Exists(LockPath()));
    bool bCleaned = false;
    // The vanished folder alone would not show what removed it; this trace line ties the removal
    // to TmpPathTry2Clean.
    for (const std::wstring& l : LogLines())
        bCleaned = bCleaned || l.find(L" ZTSTD: ...ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean ") != std::wstring::npos;
    EXPECT_TRUE(bCleaned);
}

TEST_F(TmpFolder_Serial, AFolderWhoseLockIsHeldElsewhereStays) {
    SetTraceLevel(5);
    const std::wstring wstrTag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    const std::wstring wstrReady = L"ombrel-tmp-ready-" + wstrTag;
    const std::wstring wstrRelease = L"ombrel-tmp-release-" + wstrTag;
    // Both events are manual-reset and start unsignalled. They exist before the helper starts, so
    // it can open them by name and no signal is lost.
    const ZTSTD::UniqueHandle hReady(CreateEventW(nullptr, TRUE, FALSE, wstrReady.c_str()));
    const ZTSTD::UniqueHandle hRelease(CreateEventW(nullptr, TRUE, FALSE, wstrRelease.c_str()));
    ASSERT_TRUE(hReady && hRelease);
    {
        agentdrv::StartOptions options;
        options.arguments = L"hold exclusive \"" + LockPath() + L"\" " + wstrReady + L" " + wstrRelease;
        agentdrv::ChildProcess holder(agentdrv::OwnModuleDir() + L"filesem_child.exe", options);
        // Without this wait ombrel could run before the helper has the lock, and would then remove
        // the folder.
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hReady.Get(), 20000));

        EXPECT_EQ(0u, RunOmbrel());
        EXPECT_TRUE(Exists(m_wstrUserPath + L"\\a\\b.txt"));
        EXPECT_TRUE(Exists(LockPath()));

        SetEvent(hRelease.Get());
        EXPECT_EQ(0u, holder.Wait(20000).value_or(0xFFFFFFFE));
    }

    int nLevel5 = 0, nLevel1 = 0;
    std::wstring wstrCleaning;
    for (const std::wstring& l : LogLines()) {
        // Gathered for the failure messages below; the filter is wider than that of the counted
        // lines, to show their context.
        if (l.find(L"TmpPathTry2Clean") != std::wstring::npos || l.find(L"1197") != std::wstring::npos)
            wstrCleaning += l + L"\n";
        if (l.find(L"Error was caught in ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean") == std::wstring::npos)
            continue;
        EXPECT_NE(std::wstring::npos, l.find(L"(1197/")) << l;
        // A lock held elsewhere is expected as one level-5 line with code 1197 and nothing at
        // level 1.
        nLevel5 += l.find(L" L5  ZTSTD: ") != std::wstring::npos ? 1 : 0;
        nLevel1 += l.find(L" L1  ZTSTD: ") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(1, nLevel5) << testing::PrintToString(wstrCleaning);
    EXPECT_EQ(0, nLevel1) << testing::PrintToString(wstrCleaning);
}

// Any other failure to take the lock is worth a second, level-1 line.
TEST_F(TmpFolder_Serial, ALockThatCannotBeTakenKeepsTheFolderAndIsTracedTwice) {
    // A folder at the lock's path keeps a file of that name from being created there, which makes
    // the locking fail without another process holding it.
    ASSERT_TRUE(CreateDirectoryW(LockPath().c_str(), nullptr));
    SetTraceLevel(5);
    EXPECT_EQ(0u, RunOmbrel());
    EXPECT_TRUE(Exists(m_wstrUserPath + L"\\a\\b.txt"));
    RemoveDirectoryW(LockPath().c_str());

    std::vector<int> levels;
    std::wstring wstrCleaning;
    for (const std::wstring& l : LogLines()) {
        if (l.find(L"Error was caught in ZTSTD::ZTSTDTMP::TmpData::TmpPathTry2Clean") == std::wstring::npos)
            continue;
        wstrCleaning += l + L"\n";
        EXPECT_EQ(std::wstring::npos, l.find(L"(1197/")) << l;
        // Levels are gathered in log order, and a line at neither level counts as 0, so a stray
        // third line or a swapped pair such as {1, 5} fails the comparison.
        levels.push_back(l.find(L" L5  ZTSTD: ") != std::wstring::npos   ? 5
                         : l.find(L" L1  ZTSTD: ") != std::wstring::npos ? 1
                                                                         : 0);
    }
    EXPECT_EQ((std::vector<int>{5, 1}), levels) << testing::PrintToString(wstrCleaning);
}

TEST_F(TmpFolder_Serial, WithTheTraceOffTheFolderIsNotLookedAt) {
    SetTraceLevel(0);
    // This has to be an ASSERT, because a program that never ran would also leave the folder in
    // place and no lock file.
    ASSERT_EQ(0u, RunOmbrel());
    EXPECT_TRUE(Exists(m_wstrUserPath + L"\\a\\b.txt"));
    EXPECT_FALSE(Exists(LockPath()));
}

}  // namespace
