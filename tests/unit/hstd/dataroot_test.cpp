/*
 * Checks how the data root, the exception flags, the on/off switches and the node-local folder
 * follow from the suffix, environment variables and registry values. Most tests walk a table: each
 * row sets its inputs through scoped objects, calls the function and lets the scopes undo the
 * inputs before the next row. The suffix has to be set before a component key is asked for,
 * because the key path depends on it. Switches that are read once per process are tested in a
 * child process, which inherits its environment from this one.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztdataroot.h"
#include "std/hstd/ztexcptflags.h"
#include "std/hstd/ztllsuffix.h"
#include "std/base/ztmodes.h"
#include "unit/hstd/dataroots_fixture.h"
#include "support/trace_capture.h"
#include "support/child_run.h"
#include "tests/driver/file_text.h"

namespace {

using dataroots_test::Expanded;
using dataroots_test::FrameworkWithSuffix;
using dataroots_test::ScopedEnv;
using dataroots_test::ScopedRegKey;
using dataroots_test::ScopedSuffixTree;

// The component key for the suffix "cluster", written out in full because the rows that use it
// also need its cluster_disk value.
constexpr wchar_t kClusterKey[] = L"Software\\ZemtrakLab\\Components\\34_cluster\\.core\\.independent\\cluster";

// State of the ZTCSPX_ROOT_PATH registry value: no key at all, a usable path, an empty string, or
// a DWORD where a string is expected. The last two must give the same root as no value.
enum class RegValue { None, Path, Empty, WrongType };

TEST_F(FrameworkWithSuffix, DataRootDecisionTable) {
    // Declared first and so destroyed last: ScopedRegKey deletes its own key but leaves the parent
    // keys, which this removes.
    ScopedSuffixTree tree(L"jtest");
    const std::wstring D = Expanded(L"%ALLUSERSPROFILE%\\ZemtrakLab\\pardix");
    const std::wstring wstrWinDir = Expanded(L"%WINDIR%");
    EXPECT_EQ(L"%ALLUSERSPROFILE%\\ZemtrakLab\\pardix", ZTSTD_GetDefaultDataPath());  // Windows 6 and later
    // The rows fix the order of the sources. A usable registry path beats ZTCSPX_ROOT_PATH from
    // the environment, which beats the default D. A registry path is taken without a suffix, while
    // the environment path and D get "_" and the suffix when there is one: "C:\root\/" with suffix
    // x gives "C:\root_x\".
    const struct {
        const wchar_t* szwSuffix;
        const char* szRootPathEnv;
        // Counts for the exact suffix ZTTST, not for x or ZTTST1. It then beats szRootPathEnv and
        // is returned as it stands, with no suffix and no added backslash.
        const char* szDirExtEnv;
        RegValue reg;
        // Null writes no cluster key. An empty string writes an empty value, which leads back to
        // the default folder.
        const wchar_t* szwClusterDisk;
        // Matters for suffix ztfoc1: the shared default is D_cluster, but the node-local one keeps
        // its own name, D_ztfoc1. The jtest registry path and the root without a suffix are the
        // same either way.
        bool bNodeLocal;
        std::wstring wstrExpected;
    } rows[] = {
        {L"", nullptr, nullptr, RegValue::None, nullptr, false, D + L"\\"},
        {L"x", nullptr, nullptr, RegValue::None, nullptr, false, D + L"_x\\"},
        {L"x", "C:\\root\\/", nullptr, RegValue::None, nullptr, false, L"C:\\root_x\\"},
        {L"", "C:\\root", nullptr, RegValue::None, nullptr, false, L"C:\\root\\"},
        {L"", "", nullptr, RegValue::None, nullptr, false, D + L"\\"},  // set but empty
        {L"ZTTST", nullptr, "C:\\ext", RegValue::None, nullptr, false, L"C:\\ext"},
        {L"ZTTST", "C:\\root", "C:\\ext\\", RegValue::None, nullptr, false, L"C:\\ext\\"},
        {L"x", nullptr, "C:\\ext", RegValue::None, nullptr, false, D + L"_x\\"},
        {L"ZTTST1", nullptr, "C:\\ext", RegValue::None, nullptr, false, D + L"_ZTTST1\\"},
        {L"jtest", nullptr, nullptr, RegValue::Path, nullptr, false, wstrWinDir + L"\\jroot\\"},
        {L"jtest", "C:\\root", nullptr, RegValue::Path, nullptr, false, wstrWinDir + L"\\jroot\\"},
        {L"jtest", nullptr, nullptr, RegValue::Path, nullptr, true, wstrWinDir + L"\\jroot\\"},
        {L"jtest", nullptr, nullptr, RegValue::Empty, nullptr, false, D + L"_jtest\\"},
        {L"jtest", nullptr, nullptr, RegValue::WrongType, nullptr, false, D + L"_jtest\\"},
        {L"ztfoc1", nullptr, nullptr, RegValue::None, nullptr, false, D + L"_cluster\\"},
        {L"ztfoc1", "C:\\r\\", nullptr, RegValue::None, nullptr, false, L"C:\\r_ztfoc1\\"},
        {L"ztfoc1", nullptr, nullptr, RegValue::None, nullptr, true, D + L"_ztfoc1\\"},
        {L"cluster", nullptr, nullptr, RegValue::None, L"E:\\disk\\", false, L"E:\\disk\\"},
        {L"cluster", nullptr, nullptr, RegValue::None, L"", false, D + L"_cluster\\"},
        {L"", nullptr, nullptr, RegValue::None, nullptr, true, D + L"\\"},
    };
    for (const auto& row : rows) {
        // Must precede ZTSTD_GetComponentRegKey below, or the value would be written under the
        // previous row's suffix.
        ZTSTD::SetLlSuffix(row.szwSuffix);
        ScopedEnv rootPath("ZTCSPX_ROOT_PATH", row.szRootPathEnv);
        ScopedEnv dirExt("ZTCSPX_ROOT_DIR_EXT", row.szDirExtEnv);
        // Optional, so that a row without a registry value has no key at all. The key goes away at
        // the end of the iteration and cannot leak into the next row.
        std::optional<ScopedRegKey> regKey;
        if (row.reg != RegValue::None) {
            regKey.emplace(ZTSTD_GetComponentRegKey(L".core", L".independent"));
            // Stored with two trailing backslashes and an unexpanded variable: the expected root
            // has %WINDIR% filled in and a single backslash at the end.
            if (row.reg == RegValue::Path)
                regKey->SetString(L"ZTCSPX_ROOT_PATH", L"%WINDIR%\\jroot\\\\", REG_EXPAND_SZ);
            else if (row.reg == RegValue::Empty)
                regKey->SetString(L"ZTCSPX_ROOT_PATH", L"");
            else
                regKey->SetDword(L"ZTCSPX_ROOT_PATH", 1);
        }
        std::optional<ScopedRegKey> clusterKey;
        if (row.szwClusterDisk) {
            clusterKey.emplace(kClusterKey);
            clusterKey->SetString(L"cluster_disk", row.szwClusterDisk);
        }
        // row is a reference into the table, so &row - rows is its index; with a copy the
        // subtraction would mean nothing.
        EXPECT_EQ(row.wstrExpected, ZTSTD_GetDataRoot(row.bNodeLocal))
            << "suffix '" << std::string(row.szwSuffix, row.szwSuffix + wcslen(row.szwSuffix)) << "' row "
            << (&row - rows);
    }
}

TEST_F(FrameworkWithSuffix, DataRootTraceAndCaughtRegistryFaults) {
    ScopedSuffixTree tree(L"jtrace");
    ZTSTD::SetLlSuffix(L"jtrace");
    ScopedRegKey key(ZTSTD_GetComponentRegKey(L".core", L".independent"));
    key.SetString(L"ZTCSPX_ROOT_PATH", L"");
    // Made after the registry is prepared, and with level 5, so that the level 3 result line gets
    // through.
    TraceCapture capture(5);
    // The empty registry value is passed over, so the default given here is used with the suffix
    // added.
    const std::wstring wstrRoot = ZTSTD_GetDefaultDir(L"C:\\def", false);
    EXPECT_EQ(L"C:\\def_jtrace\\", wstrRoot);
    const auto lines = capture.StartingWith(L"GetDefaultDir_('%ls') returned '%ls'\n");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(3, lines[0].nLevel);
    EXPECT_EQ(L"STPREFIX", lines[0].wstrModule);
    EXPECT_EQ(L"C:\\def", lines[0].vecTexts[0]);
    EXPECT_EQ(wstrRoot, lines[0].vecTexts[1]);
    // The empty value is an assertion failure, caught where it was met.
    bool bAssertionTraced = false;
    // The failed condition is looked for in the texts of every captured call, since its position
    // among them is not fixed.
    for (const auto& line : capture.m_vecCalls)
        for (const auto& text : line.vecTexts)
            if (text.find(L"!wstrPath.empty()") != std::wstring::npos)
                bAssertionTraced = true;
    EXPECT_TRUE(bAssertionTraced);
}

TEST_F(FrameworkWithSuffix, ExceptionFlagsSwitchAndSetting) {
    ScopedSuffixTree tree(L"jflags");
    ZTSTD::SetLlSuffix(L"jflags");  // a Debug key of its own
    // Numbers follow the C prefixes: 0x1F is 31 and 010 is octal 8. The switch name ignores case
    // and takes exactly one leading "-" or "/".
    const struct {
        std::vector<const wchar_t*> args;
        std::optional<DWORD> setting;
        DWORD dwExpected;
    } rows[] = {
        {{L"x.exe"}, std::nullopt, 5},
        {{L"x.exe", L"-df", L"16"}, std::nullopt, 16},
        {{L"x.exe", L"/df", L"0x1F"}, std::nullopt, 31},
        {{L"x.exe", L"-DF", L"010"}, std::nullopt, 8},
        {{L"x.exe", L"/dF", L"12abc"}, std::nullopt, 12},  // stops at the first non-digit
        {{L"x.exe", L"-df"}, std::nullopt, 5},             // switch last: unchanged
        {{L"x.exe", L"df", L"7"}, std::nullopt, 5},        // no leading "-" or "/"
        {{L"x.exe", L"--df", L"7"}, std::nullopt, 5},
        {{L"x.exe", L"-df", L"7", L"-df", L"9"}, std::nullopt, 7},  // the first switch
        {{L"x.exe", L"-df", L"16"}, 2, 2},                          // the setting wins
        {{L"x.exe"}, 0, 0},
    };
    for (const auto& row : rows) {
        // Deleted at the end of each iteration, so a setting from one row cannot override the
        // switch of the next.
        std::optional<ScopedRegKey> debugKey;
        if (row.setting) {
            debugKey.emplace(ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\Debug");
            debugKey->SetDword(L"ExcptFlags", *row.setting);
        }
        // Starts at 5 so that an untouched value can be told from one set to 0, as in the last
        // row.
        DWORD dwFlags = 5;
        ZTSTD_GetExceptionFlags(static_cast<int>(row.args.size()), row.args.data(), dwFlags);
        EXPECT_EQ(row.dwExpected, dwFlags) << (&row - rows);
    }
    // The whole argument after the prefix must match: "/GUIID=1" is not found as GUIID, while
    // "-Df" is found as df at index 2.
    const wchar_t* args[] = {L"x.exe", L"/GUIID=1", L"-Df"};
    EXPECT_EQ(2, ZTSTD_FindSwitch(L"df", 3, args));
    EXPECT_EQ(-1, ZTSTD_FindSwitch(L"GUIID", 3, args));
    EXPECT_EQ(-1, ZTSTD_FindSwitch(L"df", 0, nullptr));

    // The Debug key: opened for reading; a held handle is replaced.
    ScopedRegKey debugKey(ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\Debug");
    debugKey.SetString(L"Text", L"1");
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ZTSTD_OpenDebugKey(hKey));
    DWORD dwValue = 0;
    EXPECT_EQ(ERROR_SUCCESS, ZTSTD_RegQueryDword(hKey, dwValue, L"Text"));
    // The string and its terminator are the bytes 31 00 00 00, which read as a little-endian DWORD
    // give 0x31, or 49.
    EXPECT_EQ(49u, dwValue);  // four bytes of L"1", whatever the type
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ZTSTD_RegQueryDword(hKey, dwValue, L"Missing"));
    // hKey still holds the first handle when it goes in; one RegCloseKey follows, for the handle
    // that comes out.
    ASSERT_EQ(ERROR_SUCCESS, ZTSTD_OpenDebugKey(hKey));
    RegCloseKey(hKey);
    // No Debug key was made under this suffix, so the open fails and hOther stays null, with
    // nothing to close.
    ZTSTD::SetLlSuffix(L"jnone");
    HKEY hOther = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ZTSTD_OpenDebugKey(hOther));
    EXPECT_EQ(nullptr, hOther);
}

// Both switches are on for the text "1" alone; a space, a second digit or "true" leaves them off.
TEST(Switches, ExactTextOne) {
    const struct {
        const char* szValue;
        bool bOn;
    } rows[] = {{"1", true}, {nullptr, false}, {"", false}, {"0", false}, {"1 ", false}, {" 1", false},
                {"true", false}, {"11", false}};
    for (const auto& row : rows) {
        ScopedEnv unit("ZTCS_UNIT_TEST", row.szValue);
        EXPECT_EQ(row.bOn, ZTSTD_IsUnitTestMode()) << (row.szValue ? row.szValue : "(unset)");
        ScopedEnv docker("ZTCSPX_ENV_DOCKER_MODE", row.szValue);
        EXPECT_EQ(row.bOn, ZTSTD_IsDockerMode()) << (row.szValue ? row.szValue : "(unset)");
    }
}

// The node-local folder never stops the process: without the user's
// temporary folder it names the Windows one, existing or not.
TEST_F(FrameworkWithSuffix, NodeLocalFolderFallsBackToTheWindowsTemp) {
    wchar_t szwOwnTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szwOwnTemp);
    // The process id keeps the name apart from real folders and from tests running in parallel.
    const std::string strMissing = "C:\\no-such-folder-" + std::to_string(GetCurrentProcessId());
    char szWindows[MAX_PATH + 1] = {};
    ASSERT_NE(0u, GetEnvironmentVariableA("WINDIR", szWindows, MAX_PATH + 1));
    struct Row {
        const char* szCase;
        bool bUserTemp;
        bool bWindowsTemp;
        std::wstring wstrExpected;
    };
    const std::wstring wstrMissing(strMissing.begin(), strMissing.end());
    const std::wstring wstrWindows(szWindows, szWindows + strlen(szWindows));
    // The user's folder is expected as GetTempPathW gives it, with its trailing backslash; the
    // Windows fallback has none.
    const Row rows[] = {
        {"the user's folder", true, true, szwOwnTemp},
        {"no user's folder", false, true, wstrWindows + L"\\Temp"},
        {"neither folder", false, false, wstrMissing + L"\\Temp"},
    };
    for (const Row& row : rows) {
        const char* szUserTemp = row.bUserTemp ? nullptr : strMissing.c_str();
        // All three variables have to point to the missing folder, because GetTempPathW tries them
        // in turn and would otherwise find a usable one. The old values come back when the
        // iteration ends.
        std::optional<ScopedEnv> tmp, temp, profile, windir;
        if (szUserTemp) {
            tmp.emplace("TMP", szUserTemp);
            temp.emplace("TEMP", szUserTemp);
            profile.emplace("USERPROFILE", szUserTemp);
        }
        // The fallback is built from the WINDIR variable, so changing it moves the expected result
        // to the missing folder as well.
        if (!row.bWindowsTemp)
            windir.emplace("WINDIR", strMissing.c_str());
        EXPECT_EQ(row.wstrExpected, ZTSTD::K8sGetLocalNodeDir(false)) << row.szCase;
        EXPECT_EQ(row.wstrExpected, ZTSTD::K8sGetLocalNodeDir(true)) << row.szCase << " (no node id yet)";
    }
}

// The once-per-process switches and the node-local data root of an
// active-active node, in a child with the switches set and a temporary
// folder of its own, where it keeps its node id.
TEST(Switches, OncePerProcessAndNodeLocalRoot) {
    wchar_t szwTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szwTemp);
    // Process id and tick count make the folder name unique, so the child starts without a node id
    // left by an earlier run.
    const std::wstring wstrOwnTemp =
        std::wstring(szwTemp) + L"ztaa_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
    CreateDirectoryW(wstrOwnTemp.c_str(), nullptr);
    const std::string strOwnTemp(wstrOwnTemp.begin(), wstrOwnTemp.end());
    testsupport::ChildResult result;
    {
        // The variables are set in this process for the child to inherit, and restored as soon as
        // it has finished.
        ScopedEnv aa("TQP_AA_CLUSTER", "1");
        ScopedEnv nfs("TQP_FORCE_MIRROR_NFS_LOCKS", "1");
        ScopedEnv tmp("TMP", strOwnTemp.c_str());
        ScopedEnv temp("TEMP", strOwnTemp.c_str());
        result = testsupport::RunChild(testsupport::OwnFolder() + L"suffix_report_child.exe", L"aa");
    }
    // Read before the clean-up below deletes the file; the id is needed to build the expected
    // path.
    const std::string strId = agentdrv::ReadFileBytes(wstrOwnTemp + L"\\ZTK8S_LOCALNODE_ID");
    // RemoveDirectoryW takes an empty folder only, so the id file and its lock file go first.
    for (const wchar_t* szw : {L"\\ZTK8S_LOCALNODE_ID", L"\\ZTK8S_LOCALNODE_ID.lck"})
        DeleteFileW((wstrOwnTemp + szw).c_str());
    RemoveDirectoryW(wstrOwnTemp.c_str());
    // An ASSERT, because the checks below index all five lines.
    ASSERT_EQ(5u, result.vecLines.size());
    EXPECT_EQ(L"aa", result.vecLines[0]);
    EXPECT_EQ(L"aa", result.vecLines[1]);  // the change after the first query is not seen
    EXPECT_EQ(L"nfs", result.vecLines[2]);
    // The node's temporary folder with its id as a sub-folder.
    EXPECT_EQ(36u, strId.size());
    EXPECT_EQ(wstrOwnTemp + L"\\" + std::wstring(strId.begin(), strId.end()), result.vecLines[3]);
    EXPECT_EQ(Expanded(L"%ALLUSERSPROFILE%\\ZemtrakLab\\pardix\\"), result.vecLines[4]);
}

}  // namespace
