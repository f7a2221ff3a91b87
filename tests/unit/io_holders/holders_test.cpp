// Files held by another process: the retrying calls wait them out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/io/ztfile.h"
#include "std/io/ztfsops.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"
#include "unit/io/io_holder.h"

namespace {

using HolderTest = io_test::TempFolderTest;

// Tests compare against this less 100 ms, so a wait of 900 ms or more passes.
constexpr DWORD kHoldMs = 1000;

// The helper holding a path for about a second.
class Holder : public io_test::Holder {
public:
    Holder(const wchar_t* szwMode, const std::wstring& wstrPath, DWORD nMs = kHoldMs)
        : io_test::Holder(szwMode, wstrPath, nMs) {}
};

}  // namespace

// Writes the file, lets the helper hold it the given way and opens it
// meanwhile, the trace captured at nLevel: the open waits for the holder.
template <class Check>
void OpenWhileHeld(const wchar_t* szwMode, const std::wstring& wstrPath, const char* szContent, int32_t dwCreation,
                   int32_t dwAccess, int nLevel, Check check) {
    io_test::WriteBytes(wstrPath, szContent);
    // The file has to exist with its content before the helper takes it, and the helper has to
    // hold it before the open starts; otherwise the open would succeed at once and prove nothing.
    Holder holder(szwMode, wstrPath);
    ASSERT_TRUE(holder.IsHolding());
    // Capturing starts once the file is held, so the entries come from the open and what follows
    // it.
    TraceCapture capture(nLevel);
    ZTSTD::CPointer<ZTSTD::File> pFile = ZTSTD::FileCreate2(wstrPath.c_str(), dwCreation, dwAccess, 0x02, true);
    EXPECT_GE(holder.HeldFor(), kHoldMs - 100);
    check(*pFile, capture);
    EXPECT_EQ(0u, holder.ExitCode());
}

TEST_F(HolderTest, OpenWaitsForAFileHeldWithoutSharing) {
    OpenWhileHeld(L"hold", Path(L"held.bin"), "held", 1, 1, 5, [](ZTSTD::File& file, TraceCapture& capture) {
        EXPECT_EQ(4u, file.GetSize());
        // StartingWith takes the unformatted template and vecNumbers holds its numeric arguments,
        // so the attempts are seen to count from 0. One opening entry stands for all the retries.
        EXPECT_EQ(1u, capture.StartingWith(L"%hs: wstrName='%ls', bReadOnly=%u").size());
        const auto attempts = capture.StartingWith(L"Error ERROR_ACCESS_DENIED (attempt %u from %u)");
        ASSERT_FALSE(attempts.empty());
        EXPECT_EQ(0u, attempts.front().vecNumbers[0]);
    });
}

TEST_F(HolderTest, ReplacingAMappedFileWaitsForTheUnmap) {
    OpenWhileHeld(L"map", Path(L"mapped.bin"), "mapped", 7, 2, 1, [](ZTSTD::File& file, TraceCapture& capture) {
        EXPECT_EQ(0u, file.GetSize());
        const auto busy = capture.StartingWith(L"Error %d (attempt %u from %u) for the file '%ls'");
        ASSERT_FALSE(busy.empty());
        // ERROR_USER_MAPPED_FILE is what Windows returns for truncating a file with a live
        // mapping. It is retried under another template than the access-denied case, which must
        // not appear at all.
        EXPECT_EQ(static_cast<unsigned long long>(ERROR_USER_MAPPED_FILE), busy.front().vecNumbers[0]);
        EXPECT_TRUE(capture.StartingWith(L"Error ERROR_ACCESS_DENIED").empty());
    });
}

TEST_F(HolderTest, RenameOntoAHeldTargetWaitsUntilItIsLetGo) {
    const std::wstring wstrSource = Path(L"new.bin");
    const std::wstring wstrTarget = Path(L"target.bin");
    io_test::WriteBytes(wstrSource, "new");
    io_test::WriteBytes(wstrTarget, "old");
    Holder holder(L"hold", wstrTarget);
    ASSERT_TRUE(holder.IsHolding());
    ZTSTD_Rename2(wstrSource.c_str(), wstrTarget.c_str());
    EXPECT_GE(holder.HeldFor(), kHoldMs - 100);
    EXPECT_FALSE(io_test::Exists(wstrSource));
    ZTSTD::CPointer<ZTSTD::File> pFile = ZTSTD::FileCreate2(wstrTarget.c_str(), 1, 1, 0, true);
    char buf[8] = {};
    EXPECT_EQ(3u, pFile->Read(buf, sizeof(buf)));
    // "old" and "new" are both three bytes long, so only the content tells that the target was
    // replaced.
    EXPECT_EQ(std::string("new"), std::string(buf, 3));
    EXPECT_EQ(0u, holder.ExitCode());
}

TEST_F(HolderTest, FolderRemovalSucceedsOnTheSecondTryWhenTheLastFileGoes) {
    const std::wstring wstrDir = Path(L"going");
    CreateDirectoryW(wstrDir.c_str(), nullptr);
    io_test::WriteBytes(wstrDir + L"\\last.bin", "x");
    Holder holder(L"delete-later", wstrDir + L"\\last.bin", 300);
    ASSERT_TRUE(holder.IsHolding());
    TraceCapture capture(4);
    const DWORD dwStart = GetTickCount();
    EXPECT_TRUE(ZTSTD_RemoveDirectory(wstrDir.c_str()));
    // The file is deleted about 300 ms in, yet success takes at least 950 ms: the time goes into
    // the pause before the second try, not into the hold. Unsigned subtraction stays right when
    // the tick counter wraps.
    EXPECT_GE(GetTickCount() - dwStart, 950u);
    EXPECT_FALSE(io_test::Exists(wstrDir));
    EXPECT_EQ(0u, holder.ExitCode());
}
