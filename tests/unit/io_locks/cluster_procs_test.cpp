// Cluster locks and the node id in children: the cluster switches are read
// once per process, so each case runs in a child given them, a data root in
// the test folder and a temporary folder of its own (where a node keeps its
// id). "Share" cases run on local folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztfsops.h"
#include "std/io/ztpath.h"
#include "std/io/ztsmartlock.h"
#include "support/child_run.h"
#include "tests/driver/child_process.h"
#include "tests/driver/file_text.h"
#include "tests/helpers/locks_shared.h"
#include "unit/io/io_fixture.h"
#include "unit/io_locks/locks_holder.h"

namespace {

using Env = std::map<std::wstring, std::wstring>;

// Each test gets its own data root and temporary folder, so an id file or lock left by one cannot
// reach another. Children receive both through ChildEnv, and Values parses what they print.
class ClusterProcs : public io_test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        m_wstrTemp = Path(L"tmp");
        CreateDirectoryW(m_wstrTemp.c_str(), nullptr);
    }

    // The switches as given, everything else of the cluster cleared.
    Env ChildEnv(bool bAa, bool bForce = false, bool bUnitTest = false) const {
        // The switches are named even when off, since an empty value has to stand in for one the
        // test run itself might carry. The temporary folder is set under both names because
        // Windows looks at TMP first and TEMP next.
        return {{L"TQP_AA_CLUSTER", bAa ? L"1" : L""},
                {L"TQP_FORCE_MIRROR_NFS_LOCKS", bForce ? L"1" : L""},
                {L"ZTCS_UNIT_TEST", bUnitTest ? L"1" : L""},
                {L"ZTSTD_CLOUD_STORAGE_TEST", L""},
                {L"ZTK8S_LOCALNODE_ID", L""},
                {L"ZTCSPX_ROOT_PATH", m_wstrDir},
                {L"TMP", m_wstrTemp},
                {L"TEMP", m_wstrTemp}};
    }

    static testsupport::ChildResult Run(const std::wstring& wstrArgs, const Env& env) {
        const std::wstring wstrBlock = agentdrv::EnvironmentBlock(env);
        return testsupport::RunChild(testsupport::OwnFolder() + L"locks_child.exe", wstrArgs, wstrBlock.c_str());
    }

    // "name=value" lines of a child as a map.
    static std::map<std::wstring, std::wstring> Values(const testsupport::ChildResult& r) {
        std::map<std::wstring, std::wstring> values;
        for (const std::wstring& wstrLine : r.vecLines) {
            // The split is at the first '=', so a value may contain more of them: "dir=C:\a=b"
            // gives dir and "C:\a=b". Lines without '=' are dropped, and a repeated name keeps its
            // last value.
            const size_t n = wstrLine.find(L'=');
            if (n != std::wstring::npos)
                values[wstrLine.substr(0, n)] = wstrLine.substr(n + 1);
        }
        return values;
    }

    std::wstring IdFile() const { return m_wstrTemp + L"\\ZTK8S_LOCALNODE_ID"; }

    std::wstring m_wstrTemp;
};

// Which semaphore each factory gives, and which file it locks, for a lock
// below the data root and one outside it.
TEST_F(ClusterProcs, FactoriesChooseByTheSwitchesAndThePath) {
    const std::wstring wstrBelow = Path(L"conf\\flags.lock");
    const std::wstring wstrOutside = io_test::NewTempFolder(L"outside") + L"\\flags.lock";
    const std::wstring wstrDigest = ZTSTD_IO::LockPathDigest(ZTSTD_IO::NormalizePath(wstrBelow.c_str()));
    // The rows cover the eight combinations of the three switches. Without the first, the other
    // two change nothing. With it, forcing turns nfs and global below the root into a mirrored
    // plain, and unit-test mode changes only the global choice outside, from plain to global, when
    // not forced.
    struct Row {
        bool bAa, bForce, bUnitTest;
        const wchar_t* szwGeneralBelow;  // class, "~" when the file is the mirrored one
        const wchar_t* szwGlobalBelow;
        const wchar_t* szwGlobalOutside;
        const wchar_t* szwFileLock;
    } rows[] = {
        {false, false, false, L"plain", L"plain", L"plain", L"local"},
        {false, true, false, L"plain", L"plain", L"plain", L"local"},
        {false, false, true, L"plain", L"plain", L"plain", L"local"},
        {false, true, true, L"plain", L"plain", L"plain", L"local"},
        {true, false, false, L"nfs", L"global", L"plain", L"global"},
        {true, false, true, L"nfs", L"global", L"global", L"global"},
        {true, true, false, L"plain~", L"plain~", L"plain", L"local"},
        {true, true, true, L"plain~", L"plain~", L"plain", L"local"},
    };
    for (const Row& row : rows) {
        const std::string strCase = std::string("aa=") + (row.bAa ? "1" : "0") + " force=" + (row.bForce ? "1" : "0") +
                                    " unit=" + (row.bUnitTest ? "1" : "0");
        // The child prints five lines in fixed order: general and global for the path below, the
        // same for the path outside, then the file lock kind.
        const testsupport::ChildResult r =
            Run(L"factory " + agentdrv::QuoteArgument(wstrBelow) + L" " + agentdrv::QuoteArgument(wstrOutside),
                ChildEnv(row.bAa, row.bForce, row.bUnitTest));
        ASSERT_EQ(0u, r.dwExitCode) << strCase;
        ASSERT_EQ(5u, r.vecLines.size()) << strCase;
        auto Expect = [&](const std::wstring& wstrLine, const std::wstring& wstrKind, const std::wstring& wstrClass,
                          const std::wstring& wstrPath) {
            // With "plain~" the line must begin with, say, "general=plain " and contain the digest
            // path; rfind with position 0 tests just the start. The folder is the digest from
            // position 30, the last two of 32 digits, so a digest ending in 7F lies in
            // .fslocks\7F.
            if (!wstrClass.empty() && wstrClass.back() == L'~') {
                const std::wstring wstrPrefix = wstrKind + L"=" + wstrClass.substr(0, wstrClass.size() - 1) + L" ";
                EXPECT_EQ(0u, wstrLine.rfind(wstrPrefix, 0)) << strCase << " " << wstrLine.c_str();
                EXPECT_NE(std::wstring::npos, wstrLine.find(L"\\.fslocks\\" + wstrDigest.substr(30) + L"\\" + wstrDigest))
                    << strCase;
            } else {
                EXPECT_EQ(wstrKind + L"=" + wstrClass + L" " + wstrPath, wstrLine) << strCase;
            }
        };
        Expect(r.vecLines[0], L"general", row.szwGeneralBelow, wstrBelow);
        Expect(r.vecLines[1], L"global", row.szwGlobalBelow, wstrBelow);
        Expect(r.vecLines[2], L"general", L"plain", wstrOutside);
        Expect(r.vecLines[3], L"global", row.szwGlobalOutside, wstrOutside);
        EXPECT_EQ(std::wstring(L"filelock=") + row.szwFileLock, r.vecLines[4]) << strCase;
    }
    // The outside folder lies apart from the test folder, so it is removed here; cutting at the
    // last backslash drops the lock file name.
    io_test::RemoveTree(wstrOutside.substr(0, wstrOutside.rfind(L'\\')));
}

// Six readers and three writers of 200 cycles each on one lock file through
// the share-compatible semaphore: no writer beside anyone, readers beside
// each other, and every writer's update kept.
TEST_F(ClusterProcs, ReadersAndWritersOfSeveralProcesses_Stress) {
    constexpr int kReaders = 6;
    constexpr int kWriters = 3;
    constexpr int kCycles = 200;
    const std::wstring wstrMapping = locks_test::UniqueName(L"counts");
    locks_test::SharedCounters counters(wstrMapping.c_str());
    ASSERT_NE(nullptr, counters.Get());
    const std::wstring wstrLock = Path(L"stress.lock");
    const std::wstring wstrCounter = Path(L"counter");
    std::vector<std::optional<agentdrv::ChildProcess>> children;
    for (int i = 0; i < kReaders + kWriters; ++i) {
        agentdrv::StartOptions options;
        options.arguments = std::wstring(L"stress ") + (i < kReaders ? L"reader " : L"writer ") +
                            agentdrv::QuoteArgument(wstrLock) + L" " + std::to_wstring(kCycles) + L" " + wstrMapping +
                            L" " + agentdrv::QuoteArgument(wstrCounter);
        options.environment = ChildEnv(true);
        children.emplace_back(std::in_place, agentdrv::OwnModuleDir() + L"locks_child.exe", options);
    }
    for (auto& child : children)
        EXPECT_EQ(0u, child->Wait(280000).value_or(0xDEAD));
    EXPECT_EQ(0, counters.Get()->nOverlaps);
    // A lock that let in one process at a time would also show no overlaps, so the peak has to
    // prove that readers were inside together.
    EXPECT_GT(counters.Get()->nPeakReaders, 1);
    // Three writers of 200 cycles have to leave "600"; a lost update would leave less.
    EXPECT_EQ(std::to_string(kWriters * kCycles), agentdrv::ReadFileBytes(wstrCounter));
}

TEST_F(ClusterProcs, AKilledHolderOfTheShareCompatibleSemaphoreFreesTheFile) {
    ZTSTD_CreatePath3(Path(L"conf").c_str(), false);
    for (const bool bShared : {false, true}) {
        const std::wstring wstrLock = Path(bShared ? L"conf\\shared.lock" : L"conf\\exclusive.lock");
        locks_test::Holder holder(L"sem", bShared, wstrLock, ChildEnv(true));
        ASSERT_TRUE(holder.IsHolding());
        ZTSTD::CPointer<ZTSTD::SmartFileLock> p;
        ZTSTD_CreateSmartFileLock(wstrLock, &p);
        // The request has to time out against a shared holder as well as an exclusive one, so it
        // asks for the file alone. With 0 ms it does not wait the holder out.
        EXPECT_EQ(ZTSTD_ERR::Timeout, io_test::Catch([&] { p->Lock(true, 0); }).nCode) << "held on the file itself";
        holder.Kill();
        // Windows closes a killed process's handles, which frees the lock without a release; the
        // two seconds leave time for that to finish.
        p->Lock(true, 2000);
        p->Unlock();
    }
}

TEST_F(ClusterProcs, NodeIdFromTheEnvironmentOrTheFileOrANewOne) {
    struct Row {
        const char* szCase;
        bool bAa;
        const wchar_t* szwEnvId;          // null: unset
        std::optional<std::string> file;  // the id file before the child
        const wchar_t* szwExpected;       // null: a new UUID, written to the file
    } rows[] = {
        {"not a cluster node, variable set", false, L"node-7", std::nullopt, L""},
        {"variable set", true, L"node-7", std::nullopt, L"node-7"},
        {"id file", true, nullptr, std::string("from-file"), L"from-file"},
        {"no variable, no file", true, nullptr, std::nullopt, nullptr},
        {"empty id file", true, nullptr, std::string(), nullptr},
    };
    for (const Row& row : rows) {
        // The rows use one temporary folder, so the id file of the row before must go. An unset
        // optional then means no file, an empty string a file of zero bytes.
        DeleteFileW(IdFile().c_str());
        if (row.file)
            io_test::WriteBytes(IdFile(), *row.file);
        Env env = ChildEnv(row.bAa);
        env[L"ZTCSPX_ENV_TRACELEVEL"] = L"1";  // the default trace file name is formed only with a level
        if (row.szwEnvId)
            env[L"ZTK8S_LOCALNODE_ID"] = row.szwEnvId;
        const testsupport::ChildResult r = Run(L"nodeid", env);
        ASSERT_EQ(0u, r.dwExitCode) << row.szCase;
        auto values = Values(r);
        const std::string strFile = agentdrv::ReadFileBytes(IdFile());
        if (row.szwExpected) {
            EXPECT_EQ(row.szwExpected, values[L"id"]) << row.szCase;
            // A missing file reads as "", so the rows without a file expect "" too: an id given by
            // the variable must not be saved.
            EXPECT_EQ(row.file.value_or(""), strFile) << row.szCase << ": the file is not touched";
        } else {
            // A UUID as text is 32 hex digits and 4 hyphens. Being plain ASCII, the file's bytes
            // can be widened one by one for the comparison.
            EXPECT_EQ(36u, values[L"id"].size()) << row.szCase;
            EXPECT_EQ(values[L"id"], std::wstring(strFile.begin(), strFile.end())) << row.szCase;
            // The second process runs with the same environment and must read the saved id rather
            // than make another.
            EXPECT_EQ(values[L"id"], Values(Run(L"nodeid", env))[L"id"]) << row.szCase << ": a second process";
        }
        const std::wstring wstrId = values[L"id"];
        // Without an id the folder is the temporary one with a trailing backslash; with one it is
        // "...\tmp\node-7" and has none.
        EXPECT_EQ(wstrId.empty() ? m_wstrTemp + L"\\" : m_wstrTemp + L"\\" + wstrId, values[L"dir"]) << row.szCase;
        if (!wstrId.empty()) {
            EXPECT_NE(std::wstring::npos, values[L"trace"].find(L"-1103-" + wstrId + L".log")) << row.szCase;
        }
        EXPECT_FALSE(io_test::Exists(IdFile() + L"~")) << row.szCase;
    }
}

TEST_F(ClusterProcs, AnIdFileAboveItsLimitIsAnAssertion) {
    // 65536 bytes is the largest file accepted: one byte more makes the child print the error code
    // as its only line, while the exact limit comes back whole.
    io_test::WriteBytes(IdFile(), std::string(65537, 'x'));
    testsupport::ChildResult r = Run(L"readid", ChildEnv(false));
    ASSERT_EQ(1u, r.vecLines.size());
    EXPECT_EQ(L"error=" + std::to_wstring(ZTSTD_ERR::AssertionFailed), r.vecLines[0]);
    io_test::WriteBytes(IdFile(), std::string(65536, 'x'));
    r = Run(L"readid", ChildEnv(false));
    ASSERT_EQ(1u, r.vecLines.size());
    EXPECT_EQ(L"id=" + std::wstring(65536, L'x'), r.vecLines[0]);
}

TEST_F(ClusterProcs, EightNodesProcessesStartedTogetherAgreeOnOneId) {
    const Env env = ChildEnv(true);
    std::vector<std::optional<agentdrv::ChildProcess>> children;
    std::vector<HANDLE> vecReads;
    for (int i = 0; i < 8; ++i) {
        HANDLE hRead = nullptr, hWrite = nullptr;
        ASSERT_TRUE(testsupport::OutputPipe(hRead, hWrite));
        agentdrv::StartOptions options;
        options.arguments = L"nodeid";
        options.environment = env;
        options.standardOutput = hWrite;
        children.emplace_back(std::in_place, agentdrv::OwnModuleDir() + L"locks_child.exe", options);
        // The child has its own copy of the write end. If this one stayed open, reading to the end
        // would never finish, and closing it here keeps later children from inheriting it.
        CloseHandle(hWrite);
        vecReads.push_back(hRead);
    }
    std::vector<std::string> vecIds;
    // Reading starts only after all eight are started, so their searches for an id can overlap.
    // Waiting comes after reading so that no child is stuck on a full pipe.
    for (HANDLE hRead : vecReads) {
        const std::string strOut = testsupport::ReadToEndAndClose(hRead);
        vecIds.push_back(strOut.substr(0, strOut.find('\n')));
    }
    for (auto& child : children)
        EXPECT_EQ(0u, child->Wait(30000).value_or(0xDEAD));
    const std::string strFile = agentdrv::ReadFileBytes(IdFile());
    EXPECT_EQ(36u, strFile.size());
    // Each child must print the id left in the file: one that printed its own while another's was
    // stored would differ here.
    for (const std::string& strId : vecIds)
        EXPECT_EQ("id=" + strFile, strId);
}

// The scoped lock folder is made at start on a cluster node and in unit-test
// mode, and only there.
TEST_F(ClusterProcs, TheScopedLockFolderIsMadeAtStartInBothModes) {
    struct Row {
        bool bAa, bUnitTest;
        const wchar_t* szwExists;
    } rows[] = {{true, false, L"1"}, {false, true, L"1"}, {false, false, L"0"}};
    for (const Row& row : rows) {
        // The row before leaves the folder behind, which would spoil the last row, where "0" is
        // expected.
        io_test::RemoveTree(Path(L"k8slocks"));
        auto values = Values(Run(L"nodeid", ChildEnv(row.bAa, false, row.bUnitTest)));
        EXPECT_EQ(Path(L"k8slocks"), values[L"scoped"]);
        EXPECT_EQ(row.szwExists, values[L"scopedexists"]) << row.bAa << row.bUnitTest;
    }
}

}  // namespace
