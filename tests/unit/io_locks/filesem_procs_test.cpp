// Lock-file semaphores across processes: lock helper children hold, wait,
// die or run cycles on a counter file against this process.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <windows.h>

#include <boost/crc.hpp>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztpath.h"
#include "support/child_run.h"
#include "support/killed_holder.h"
#include "support/new_filesem.h"
#include "support/trace_capture.h"
#include "tests/driver/child_process.h"
#include "tests/driver/file_text.h"
#include "unit/io/io_fixture.h"
#include "unit/io_locks/locks_holder.h"

namespace {

using io_test::Catch;
using io_test::Raised;
using Sem = ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock>;

// A filesem_child holding the lock until released or killed.
class Holder : public locks_test::Holder {
public:
    Holder(bool bShared, const std::wstring& wstrLock)
        : locks_test::Holder(L"hold", bShared, wstrLock, {}, L"filesem_child.exe") {}
};

class FileSemProcs : public io_test::TempFolderTest {
protected:
    Sem NewSem(const std::wstring& wstrPath) { return new_filesem::NewFileSem(wstrPath); }
};

TEST_F(FileSemProcs, SharedWithoutWaitAgainstAnExclusiveHolderTimesOutAfterOneOpen) {
    const std::wstring wstrLock = Path(L"x.lock");
    Holder holder(false, wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    Sem p = NewSem(wstrLock);
    TraceCapture capture(5);
    // Enter takes true for a shared request and then the wait in milliseconds, where 0 means no
    // waiting.
    const Raised r = Catch([&] { p->Enter(true, 0); });
    EXPECT_EQ(ZTSTD_ERR::Timeout, r.nCode);
    EXPECT_EQ(2, r.nNewestTemplate);
    EXPECT_EQ(p->GetFileName(), r.wstrLocPar3);
    // One trace entry means one failed open: with no wait there is no second attempt.
    EXPECT_EQ(1u, capture.StartingWith(L"%hs: error 0x%X for '%ls', i=%zd").size());
    // -1 means that nothing is held; after an exclusive Enter the tests below see 0.
    EXPECT_EQ(-1, p->GetLockMode());
    EXPECT_EQ(0u, holder.Release());
}

TEST_F(FileSemProcs, SharedHoldersCoexistAndAnExclusiveRequestWaitsForBoth) {
    const std::wstring wstrLock = Path(L"shared.lock");
    Holder first(true, wstrLock);
    Holder second(true, wstrLock);
    ASSERT_TRUE(first.IsHolding() && second.IsHolding());
    Sem pShared = NewSem(wstrLock);
    // With a wait of 0 this succeeds only if shared holders really coexist, here two children and
    // this process.
    pShared->Enter(true, 0);
    pShared->Leave();

    Sem p = NewSem(wstrLock);
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { p->Enter(false, 300); }).nCode);
    std::atomic<bool> bEntered{false};
    std::thread waiter([&] {
        // The same object is used again after its timeout, so a failed Enter must leave it usable.
        // -1 waits without limit.
        p->Enter(false, -1);
        bEntered = true;
    });
    EXPECT_EQ(0u, first.Release());
    // The pause gives the waiter time to slip in wrongly: one shared holder is left, and bEntered
    // must still be false.
    Sleep(700);
    EXPECT_FALSE(bEntered.load());
    EXPECT_EQ(0u, second.Release());
    // After the join the thread's changes to p are visible here, and the lock is then left from
    // this thread, not the one that entered.
    waiter.join();
    EXPECT_TRUE(bEntered.load());
    EXPECT_EQ(0, p->GetLockMode());
    p->Leave();
    // With the last holder gone, Leave has taken the lock file away.
    EXPECT_FALSE(io_test::Exists(wstrLock));
}

TEST_F(FileSemProcs, AnExclusiveHolderBlocksSharedRequests) {
    const std::wstring wstrLock = Path(L"excl.lock");
    Holder holder(false, wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    Sem p = NewSem(wstrLock);
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { p->Enter(true, 300); }).nCode);
    // The wait must last its full 300 ms, not give up at the first refusal.
    EXPECT_GE(GetTickCount() - dwStart, 300u);
    EXPECT_EQ(0u, holder.Release());
    // A wait of 0 is enough because Release has already returned the child's exit code, so the
    // child is gone.
    p->Enter(true, 0);
    p->Leave();
}

TEST_F(FileSemProcs, AKilledHolderLetsTheNextIn) {
    const std::wstring wstrLock = Path(L"killed.lock");
    // A fatal assertion inside the helper returns only from the helper; the wrapper makes it end
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(testsupport::KillWhileHolding<Holder>(false, wstrLock));
    Sem p = NewSem(wstrLock);
    // The killed child runs no release; its lock ends when Windows closes the dead process's
    // handles, and five seconds allow for that.
    p->Enter(false, 5000);
    EXPECT_EQ(0, p->GetLockMode());
    p->Leave();
}

// Each cycle increments the counter inside the lock while an "inside" marker
// made with CREATE_NEW exists: a second holder at the same time fails to
// make it and ends with 3.
TEST_F(FileSemProcs, SixteenProcessesOfAThousandCyclesNeverOverlap) {
    constexpr int kProcesses = 16;
    constexpr int kCycles = 1000;
    const std::wstring wstrCounter = Path(L"counter");
    agentdrv::StartOptions options;
    // All sixteen get the same arguments and so compete for one lock, one counter and one marker.
    options.arguments = L"cycles " + agentdrv::QuoteArgument(Path(L"stress.lock")) + L" " +
                        agentdrv::QuoteArgument(wstrCounter) + L" " + agentdrv::QuoteArgument(Path(L"inside")) +
                        L" " + std::to_wstring(kCycles);
    std::vector<std::optional<agentdrv::ChildProcess>> vecChildren(kProcesses);
    for (auto& child : vecChildren)
        child.emplace(agentdrv::OwnModuleDir() + L"filesem_child.exe", options);
    for (auto& child : vecChildren)
        EXPECT_EQ(0u, child->Wait(280000).value_or(0xDEAD));
    // At most 31 of the 32 zeroed bytes are filled, so atoi finds a terminator.
    std::string strCounter(32, '\0');
    HANDLE h = CreateFileW(wstrCounter.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD dwRead = 0;
    ReadFile(h, strCounter.data(), 31, &dwRead, nullptr);
    CloseHandle(h);
    // 16 * 1000 = 16000; two processes reading the same value would lose an increment and end
    // lower.
    EXPECT_EQ(kProcesses * kCycles, atoi(strCounter.c_str()));
}

// Mirroring is fixed before main: children with the cloud-storage test on
// and the data root in a test folder.
class FileSemMirror : public io_test::TempFolderTest {
protected:
    testsupport::ChildResult RunMirror(const std::wstring& wstrLock, bool bNever, bool bForce) {
        std::map<std::wstring, std::wstring> env{{L"ZTSTD_CLOUD_STORAGE_TEST", L"1"},
                                                 {L"ZTCSPX_ROOT_PATH", m_wstrDir},
                                                 {L"TQP_FORCE_MIRROR_NFS_LOCKS", bForce ? L"1" : L""}};
        const std::wstring wstrBlock = agentdrv::EnvironmentBlock(env);
        return testsupport::RunChild(testsupport::OwnFolder() + L"filesem_child.exe",
                                     L"mirror " + agentdrv::QuoteArgument(wstrLock) + (bNever ? L" never" : L""),
                                     wstrBlock.c_str());
    }

    // Works out the mirror path without the library's own digest function: the normalized path as
    // UTF-8, MD5 over it, 32 upper-case hex digits, and a folder named by the last two. The high
    // half of a byte comes first, so a final byte 0xA7 gives the folder .fslocks\A7.
    std::wstring ExpectedMirror(const std::wstring& wstrLock) const {
        const std::wstring wstrNormalized = ZTSTD_IO::NormalizePath(wstrLock.c_str());
        const std::string strUtf8 = Utf8(wstrNormalized);
        unsigned char digest[16];
        // EXPECT is used rather than ASSERT because the method returns a value, and ASSERT needs a
        // void function.
        EXPECT_EQ(1, EVP_Digest(strUtf8.data(), strUtf8.size(), digest, nullptr, EVP_md5(), nullptr));
        std::wstring wstrHex;
        for (unsigned char b : digest) {
            wstrHex += L"0123456789ABCDEF"[b >> 4];
            wstrHex += L"0123456789ABCDEF"[b & 15];
        }
        return m_wstrDir + L"\\.fslocks\\" + wstrHex.substr(30) + L"\\" + wstrHex;
    }

    static std::string Utf8(const std::wstring& wstr) {
        // Passing -1 counts the terminating zero: "ab" needs 3 bytes, the string gets 3 and
        // pop_back leaves 2. An empty text needs 1 and ends empty.
        const int n = WideCharToMultiByte(CP_UTF8, 0, wstr.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string str(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wstr.c_str(), -1, str.data(), n, nullptr, nullptr);
        str.pop_back();
        return str;
    }

    static std::string Record(const std::string& strText) {
        // The checksum covers the text alone. Four fixed bytes, the length, the text and the
        // CRC-32 make the text's size plus 12 bytes, both numbers in the machine's byte order,
        // lowest byte first on Windows.
        boost::crc_32_type crc;
        crc.process_bytes(strText.data(), strText.size());
        const uint32_t nCrc = crc.checksum();
        const uint32_t nLength = static_cast<uint32_t>(strText.size());
        return std::string("\x87\xC5\x08\x6E", 4) + std::string(reinterpret_cast<const char*>(&nLength), 4) + strText +
               std::string(reinterpret_cast<const char*>(&nCrc), 4);
    }
};

TEST_F(FileSemMirror, ALockBelowTheDataRootIsItsDigestFileHoldingTheSavedPath) {
    // Mixed slashes and a non-ASCII letter show the two uses of the path: the digest is taken of
    // the normalized form, while the record holds the text as given.
    const std::wstring wstrLock = m_wstrDir + L"\\conf/Sub\\flag-\u00e4.lock";
    const testsupport::ChildResult result = RunMirror(wstrLock, false, false);
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(1u, result.vecLines.size());
    const std::wstring wstrMirror = ExpectedMirror(wstrLock);
    EXPECT_EQ(L"name=" + wstrMirror, result.vecLines[0]);
    EXPECT_EQ(Record(Utf8(wstrLock)), agentdrv::ReadFileBytes(wstrMirror));
    EXPECT_FALSE(io_test::Exists(wstrLock));
}

TEST_F(FileSemMirror, ALockOutsideTheDataRootStaysWhereItIs) {
    const std::wstring wstrOutside = io_test::NewTempFolder(L"outside");
    const std::wstring wstrLock = wstrOutside + L"\\x.lock";
    const testsupport::ChildResult result = RunMirror(wstrLock, false, false);
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(1u, result.vecLines.size());
    EXPECT_EQ(L"name=" + wstrLock, result.vecLines[0]);
    EXPECT_EQ("", agentdrv::ReadFileBytes(wstrLock));
    // An empty read could also mean no file, so existence is checked separately.
    EXPECT_TRUE(io_test::Exists(wstrLock));
    io_test::RemoveTree(wstrOutside);
}

// Without the cloud-storage test the data root is not mirrored: in unit-test
// mode the source is the cluster mount flag (empty here), with no switch
// there is no mirroring, and a cluster node's flag writers lock a path
// outside the mirror where it lies.
TEST_F(FileSemMirror, OtherModesLockWhereTheFileIsNamed) {
    const std::wstring wstrBelow = m_wstrDir + L"\\a.lock";
    const std::wstring wstrOutside = io_test::NewTempFolder(L"outside") + L"\\b.lock";
    struct Row {
        std::map<std::wstring, std::wstring> env;
        std::wstring wstrLock;
        const wchar_t* szwFactory;
    } rows[] = {
        {{{L"ZTCS_UNIT_TEST", L"1"}}, wstrBelow, L""},
        {{}, wstrBelow, L""},
        // A cluster node keeps its node id in its temporary folder: its own here.
        {{{L"TQP_AA_CLUSTER", L"1"}, {L"TMP", m_wstrDir}, {L"TEMP", m_wstrDir}}, wstrOutside, L" global"},
    };
    // The rows are not const because each environment is completed here: the cloud-storage test is
    // off and the data root set whatever the row says.
    for (Row& row : rows) {
        row.env[L"ZTSTD_CLOUD_STORAGE_TEST"] = L"";
        row.env[L"ZTCSPX_ROOT_PATH"] = m_wstrDir;
        const std::wstring wstrBlock = agentdrv::EnvironmentBlock(row.env);
        const testsupport::ChildResult result =
            testsupport::RunChild(testsupport::OwnFolder() + L"filesem_child.exe",
                                  L"mirror " + agentdrv::QuoteArgument(row.wstrLock) + row.szwFactory, wstrBlock.c_str());
        EXPECT_EQ(0u, result.dwExitCode) << row.wstrLock;
        ASSERT_EQ(1u, result.vecLines.size());
        EXPECT_EQ(L"name=" + row.wstrLock, result.vecLines[0]);
        // The first two rows lock the same path, so the file of one must not be there for the
        // next.
        DeleteFileW(row.wstrLock.c_str());
    }
    io_test::RemoveTree(wstrOutside.substr(0, wstrOutside.rfind(L'\\')));
}

TEST_F(FileSemMirror, NeverMirroredLocksMirrorOnlyWhenForced) {
    const std::wstring wstrLock = m_wstrDir + L"\\node.lck";
    testsupport::ChildResult result = RunMirror(wstrLock, true, false);
    ASSERT_EQ(0u, result.dwExitCode);
    // "never" adds a first line with the outcome of the never-mirror request, 0 for no error; the
    // name follows.
    ASSERT_EQ(2u, result.vecLines.size());
    EXPECT_EQ(L"nevermirror=0", result.vecLines[0]);
    EXPECT_EQ(L"name=" + wstrLock, result.vecLines[1]);
    DeleteFileW(wstrLock.c_str());

    result = RunMirror(wstrLock, true, true);
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(2u, result.vecLines.size());
    // Under force the request ends in an assertion error, yet the child goes on, exits with 0 and
    // locks the mirrored file.
    EXPECT_EQ(L"nevermirror=" + std::to_wstring(ZTSTD_ERR::AssertionFailed), result.vecLines[0]);
    EXPECT_EQ(L"name=" + ExpectedMirror(wstrLock), result.vecLines[1]);
}

}  // namespace
