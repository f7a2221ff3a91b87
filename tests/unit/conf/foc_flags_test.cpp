// The failover cluster's string flags, now read from the file storage: the
// host name a cluster node answers with, and the data mount whose locks are
// mirrored in unit-test mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "std/hstd/zthostinfo.h"
#include "std/hstd/ztllsuffix.h"
#include "tests/driver/child_process.h"
#include "tests/support/child_run.h"
#include "tests/support/framework_up.h"
#include "tests/unit/io/io_fixture.h"

namespace {

// Works with two sibling folders: the plain root, which goes into ZTCSPX_ROOT_PATH, and the same
// path with the node suffix, where the flag files are written. A flag is therefore found only if
// the code under test adds the suffix to the root itself.
class FocFlags : public FrameworkUp {
protected:
    void SetUp() override {
        FrameworkUp::SetUp();
        m_wstrRoot = io_test::NewTempFolder(L"focflags");
        // A cluster node's data root carries the suffix for names.
        m_wstrNodeRoot = m_wstrRoot + L"_ztfoc1";
        // CreateDirectoryW makes one level at a time, so parents come before children; the empty
        // string makes the node root itself.
        for (const wchar_t* szw : {L"", L"\\.core", L"\\.core\\.independent", L"\\.core\\.independent\\ztfoc"})
            CreateDirectoryW((m_wstrNodeRoot + szw).c_str(), nullptr);
    }
    void TearDown() override {
        // The node root lies beside m_wstrRoot, not below it, so it needs a removal of its own.
        io_test::RemoveTree(m_wstrNodeRoot);
        io_test::RemoveTree(m_wstrRoot);
        FrameworkUp::TearDown();
    }
    void PutFlag(const wchar_t* szwName, const std::string& strText) {
        io_test::WriteBytes(m_wstrNodeRoot + L"\\.core\\.independent\\ztfoc\\" + szwName, strText);
    }

    std::wstring m_wstrRoot;
    std::wstring m_wstrNodeRoot;
};

TEST_F(FocFlags, AClusterNodeIsNamedByTheServerAddressFlag) {
    PutFlag(L"ztfoc_server_address", "cluster-7.example");
    _wputenv((L"ZTCSPX_ROOT_PATH=" + m_wstrRoot).c_str());
    // The suffix and the variable together lead to m_wstrNodeRoot, so both are set before the
    // query. Both belong to the whole process and are put back before the checks.
    ZTSTD::SetLlSuffix(L"ztfoc1");
    std::wstring wstrComputer;
    // Starts non-empty so that the check for an empty domain proves the call cleared it.
    std::wstring wstrDomain = L"x";
    ZTSTD_GetComputerAndDomain(wstrComputer, &wstrDomain, nullptr);
    ZTSTD::SetLlSuffix(L"");
    _wputenv(L"ZTCSPX_ROOT_PATH=");
    EXPECT_EQ(L"cluster-7.example", wstrComputer);
    EXPECT_EQ(L"", wstrDomain);
}

TEST_F(FocFlags, InUnitTestModeLocksBelowTheDataMountAreMirrored) {
    const std::wstring wstrMount = m_wstrRoot + L"\\mount";
    CreateDirectoryW(wstrMount.c_str(), nullptr);
    PutFlag(L"ztfoc_data_mount", std::string(wstrMount.begin(), wstrMount.end()) + "\\");
    // Unit-test mode is switched on only in the child's environment, so this process and its other
    // tests are not affected.
    const std::wstring wstrEnv = agentdrv::EnvironmentBlock(
        {{L"ZTCS_UNIT_TEST", L"1"}, {L"ZTCSPX_ROOT_PATH", m_wstrRoot}, {L"ZTSTD_CLOUD_STORAGE_TEST", L""}});
    const std::wstring wstrChild = testsupport::OwnFolder() + L"fileflags_child.exe";

    const std::wstring wstrBelow = wstrMount + L"\\conf\\x.lock";
    testsupport::ChildResult result = testsupport::RunChild(
        wstrChild, L"mirror ztfoc1 " + agentdrv::QuoteArgument(wstrBelow), wstrEnv.c_str());
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(1u, result.vecLines.size());
    const std::wstring wstrPrefix = L"name=" + m_wstrNodeRoot + L"\\.fslocks\\";
    EXPECT_EQ(0u, result.vecLines[0].rfind(wstrPrefix, 0)) << result.vecLines[0];
    // Exactly 35 more characters must follow the prefix; the test fixes the length of the mirrored
    // name, not its text.
    EXPECT_EQ(wstrPrefix.size() + 3 + 32, result.vecLines[0].size()) << result.vecLines[0];

    // Lies under the same root but beside the mount, so the mount prefix alone decides, and the
    // name must come back unchanged.
    const std::wstring wstrOutside = m_wstrRoot + L"\\elsewhere.lock";
    result = testsupport::RunChild(wstrChild, L"mirror ztfoc1 " + agentdrv::QuoteArgument(wstrOutside),
                                   wstrEnv.c_str());
    ASSERT_EQ(1u, result.vecLines.size());
    EXPECT_EQ(L"name=" + wstrOutside, result.vecLines[0]);
}

}  // namespace
