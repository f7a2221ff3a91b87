// The limits table against real "ZTLIM" flags. Each test runs under an
// instance suffix of its own, which moves the product's registry root, so
// test programs running side by side never see each other's flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztdataroot.h"
#include "std/io/ztfsops.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttqpmode.h"
#include "std/limits/ztlimits.h"
#include "support/child_run.h"
#include "unit/hstd/dataroots_fixture.h"

namespace {

using Values = std::array<int, 5>;

// Name of the value under the "external" key from which a build of the table takes the product
// mode. The mode tests below write 1 to 4 into it.
constexpr wchar_t kTqpModeFlag[] = L"696BFB77-0255-4569-803B-700A30575297";

std::wstring TestSuffix() {
    static int s_nTest = 0;
    // The process id keeps programs running side by side apart, and the counter keeps the tests of
    // one program apart: process 1234 gets ztlimtest1234x1, then ztlimtest1234x2.
    return L"ztlimtest" + std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(++s_nTest);
}

void SetValue(const std::wstring& wstrKey, const wchar_t* szwName, DWORD dwType, const void* pData, DWORD cbData) {
    ZTSTD::UniqueKey key;
    // Creates the key when it is missing, so a test may delete the whole key and write a flag
    // again straight away.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, wstrKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, key.Out(), nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.Get(), szwName, 0, dwType, static_cast<const BYTE*>(pData), cbData));
}

void SetDword(const std::wstring& wstrKey, const wchar_t* szwName, DWORD dwValue) {
    SetValue(wstrKey, szwName, REG_DWORD, &dwValue, sizeof(dwValue));
}

class Limits : public ::testing::Test {
protected:
    void SetUp() override {
        ZTSTD_Initialize();
        // Must come before the three paths below are read, because the registry root they start
        // from depends on the suffix.
        ZTSTD::SetLlSuffix(m_wstrSuffix.c_str());
        m_wstrRoot = ZTSTD_GetProductRegRoot();
        m_wstrLimitsKey = ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L"ZTLIM");
        m_wstrExternalKey = ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L"external");
        m_nModeBefore = ZTSTD_GetTqpMode();
        // ZTSTD_Initialize has already built the table, before the suffix was set. Building it
        // again makes it reflect this test's own, still empty, registry root.
        Rebuild();
    }
    void TearDown() override {
        // The root was read in SetUp under this test's suffix, so only the keys of this test are
        // removed.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrRoot.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrRoot.c_str());
        ZTSTD_SetTqpMode(m_nModeBefore);
        ZTSTD::SetLlSuffix(L"");
        ZTSTD_Deinitialize();
    }

    // The framework holds one use of the table: giving it back empties the
    // table and the next build reads the flags of this test's suffix.
    static void Rebuild() {
        // Giving back comes first. Initialising first would only count a second use and keep the
        // old table, as OnlyTheFirstInitialisationBuilds shows.
        ZTLIM::DeinitLimits();
        ZTLIM_Initialize();
    }

    static Values Row(int nId) {
        ZTLIM::LimitRow row;
        EXPECT_TRUE(ZTLIM::GetLimit(nId, row)) << nId;
        EXPECT_EQ(nId, row.nId);
        return row.values;
    }

    // GoogleTest makes a new fixture object for each test, so this initialiser gives every test a
    // suffix of its own.
    std::wstring m_wstrSuffix = TestSuffix();
    std::wstring m_wstrRoot;
    std::wstring m_wstrLimitsKey;
    std::wstring m_wstrExternalKey;
    int m_nModeBefore = 4;
};

TEST_F(Limits, FlagsOverrideWholeRows) {
    const Values hosts = {100000, 10000, 10000, 10000, 100000};
    const struct {
        const char* szName;
        const wchar_t* szwFlag;  // null: no flag
        DWORD dwValue;
        std::vector<std::pair<int, Values>> rows;
    } cases[] = {
        {"no flag: the built-ins", nullptr, 0,
         {{1, hosts},
          {4, {1, 0, 0, 0, 1}},
          {30, {-1, 2, -1, 5, -1}},
          {55, {104857600, 104857600, 536870912, 536870912, 104857600}},
          {78, {-1, -1, 1000, 100, -1}},
          {115, {0, 1, 1, 1, 1}}}},
        {"250 in every column", L"LP_MaxCountOfHosts", 250, {{1, {250, 250, 250, 250, 250}}, {2, {200000, 10000, 200000, 200000, 200000}}}},
        {"-1 keeps the built-ins", L"LP_MaxCountOfHosts", 0xFFFFFFFF, {{1, hosts}}},
        {"0 turns a switch off", L"LP_ConsoleMustUsePort13291", 0, {{11, {0, 0, 0, 0, 0}}, {20, {1, 1, 1, 1, 1}}}},
        {"a row read late", L"LP_VS_MaxCountOfSysPatchTaskRules", 7, {{79, {7, 7, 7, 7, 7}}}},
    };
    // One flag fills all five columns: 250 turns row 1 into five times 250 and leaves row 2 alone.
    // 0xFFFFFFFF is -1 as an int and keeps the row as built in, while 0 is a real override that
    // sets row 11 to zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Clears the flag of the case before, so a case sees at most the one it sets itself.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrLimitsKey.c_str());
        if (c.szwFlag)
            SetDword(m_wstrLimitsKey, c.szwFlag, c.dwValue);
        // Flags are read only while the table is built, so the flag has to be written before this
        // call.
        Rebuild();
        for (const auto& [nId, values] : c.rows)
            EXPECT_EQ(values, Row(nId)) << nId;
    }
}

TEST_F(Limits, AFlagOfAnotherFormKeepsTheBuiltIns) {
    const unsigned long long nWide = 250;
    // The same 250 that works as a REG_DWORD is ignored as a REG_QWORD: the type must fit as well
    // as the name.
    SetValue(m_wstrLimitsKey, L"LP_MaxCountOfHosts", REG_QWORD, &nWide, sizeof(nWide));
    Rebuild();
    EXPECT_EQ((Values{100000, 10000, 10000, 10000, 100000}), Row(1));
}

TEST_F(Limits, AllRowsAndTheListNames) {
    std::set<int> ids;
    // The range is wider than the known ids on both sides, so a row outside 0 to 119 would be
    // noticed. Those 120 ids less the 7 absent ones make the 113 expected.
    for (int nId = -10; nId < 200; ++nId) {
        ZTLIM::LimitRow row;
        if (ZTLIM::GetLimit(nId, row))
            ids.insert(nId);
    }
    EXPECT_EQ(113u, ids.size());
    const std::set<int> absent = {25, 29, 34, 40, 41, 62, 67};
    for (int nId : absent)
        EXPECT_EQ(0u, ids.count(nId)) << nId;
    // A set is ordered, so its first and last elements are the smallest and the largest id.
    EXPECT_EQ(0, *ids.begin());
    EXPECT_EQ(119, *ids.rbegin());

    ZTLIM::LimitRow row;
    ASSERT_TRUE(ZTLIM::GetLimit(11, row));
    EXPECT_EQ("LP_ConsoleMustUsePort13291", row.strName);
    ASSERT_TRUE(ZTLIM::GetLimit(49, row));
    EXPECT_EQ("LP_ZTOAPI_MaxSizeOfJsonRequestInBytes", row.strName);
    EXPECT_EQ((Values{4210688, 4210688, 4210688, 4210688, 4210688}), row.values);

    EXPECT_EQ((std::set<int>{5}), ZTLIM::GetListLimitIds(L"szInventoryNlstNetworkListName"));
    // One list name may fall under several limits. The lookup is also case-sensitive, and an
    // unknown or null name gives an empty set, not an error.
    EXPECT_EQ((std::set<int>{5, 27}), ZTLIM::GetListLimitIds(L"InvAppCtrlLinkList"));
    EXPECT_EQ((std::set<int>{27}), ZTLIM::GetListLimitIds(L"AppControl"));
    EXPECT_EQ(std::set<int>{}, ZTLIM::GetListLimitIds(L"appcontrol"));
    EXPECT_EQ(std::set<int>{}, ZTLIM::GetListLimitIds(nullptr));
}

TEST_F(Limits, OnlyTheFirstInitialisationBuilds) {
    // Written after SetUp has built the table, so 300 could only show up if the next call built it
    // again.
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 300);
    ZTLIM_Initialize();  // the second use: no flag is read
    EXPECT_EQ(100000, Row(1)[0]);
    // Takes the uses from two back to one. The table is emptied only when the last use is given
    // back.
    ZTLIM::DeinitLimits();  // back to the framework's use: the table stays
    EXPECT_EQ(100000, Row(1)[0]);
    EXPECT_EQ((std::set<int>{27}), ZTLIM::GetListLimitIds(L"AppControl"));
}

TEST_F(Limits, UnmatchedDeinitialisationChangesNothing) {
    // Gives back the framework's only use, so rows and list names are both gone.
    ZTLIM::DeinitLimits();
    ZTLIM::LimitRow row;
    EXPECT_FALSE(ZTLIM::GetLimit(1, row));
    EXPECT_TRUE(ZTLIM::GetListLimitIds(L"AppControl").empty());
    // Two calls too many. If they were counted below zero, the single initialisation that follows
    // could not bring the table back.
    ZTLIM::DeinitLimits();
    ZTLIM::DeinitLimits();
    // One initialisation is one use again, not one of several owed.
    ZTLIM_Initialize();
    EXPECT_TRUE(ZTLIM::GetLimit(1, row));
    // One call empties the table again, which proves that the use count was exactly one.
    ZTLIM::DeinitLimits();
    EXPECT_FALSE(ZTLIM::GetLimit(1, row));
    // Puts back the use that belongs to the framework, so that TearDown finds the count it
    // expects.
    ZTLIM_Initialize();
}

TEST_F(Limits, ANewStartAfterAFullShutDownReadsTheFlagsAgain) {
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 300);
    Rebuild();
    EXPECT_EQ(300, Row(1)[4]);
    // The next call is a full shut-down only if this is the last initialisation. With another one
    // open the table would stay and the test would prove nothing.
    ASSERT_EQ(1, ZTSTD_GetInitCount());
    ZTSTD_Deinitialize();
    ZTLIM::LimitRow row;
    EXPECT_FALSE(ZTLIM::GetLimit(1, row));
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 400);
    // Starts the framework again for TearDown as well. The suffix outlives the shut-down, since
    // the new start finds 400 under this test's key.
    ZTSTD_Initialize();
    EXPECT_EQ((Values{400, 400, 400, 400, 400}), Row(1));
}

TEST_F(Limits, TheProductModeIsSetBack) {
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 250);
    const struct {
        int nModeBefore;
        int nFlag;  // 0: no flag
    } cases[] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {1, 4}, {2, 0}, {2, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nModeBefore) + " " + std::to_string(c.nFlag));
        // Removes the mode flag of the case before, so that a case with nFlag 0 really runs
        // without one.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrExternalKey.c_str());
        if (c.nFlag)
            SetDword(m_wstrExternalKey, kTqpModeFlag, static_cast<DWORD>(c.nFlag));
        ZTSTD_SetTqpMode(c.nModeBefore);
        Rebuild();
        // The flag governs only the build: with process mode 4 and flag 1 the table is built in
        // mode 1, and the process is in mode 4 again afterwards.
        EXPECT_EQ(c.nModeBefore, ZTSTD_GetTqpMode());
        // Modes 1 and 2 in the flag keep the flags in files: the registry's
        // override is not read then, whatever mode the process had.
        const bool bFiles = c.nFlag == 1 || c.nFlag == 2;
        // No override file exists here, so reading from files gives the built-in 100000. Process
        // mode 2 without a flag still gives the registry's 250, while mode 4 with flag 1 gives
        // 100000.
        EXPECT_EQ(bFiles ? 100000 : 250, Row(1)[0]);
    }
}

// With the product mode 1 in its flag the overrides are files under the data
// root of this test's suffix, not registry values.
TEST_F(Limits, ModeOneReadsTheOverridesFromFiles) {
    const std::wstring wstrDataRoot = ZTSTD_GetDataRoot(false);
    // Listed from the outermost folder to the innermost, because the clean-up at the end walks the
    // list backwards.
    const std::vector<std::wstring> folders = {wstrDataRoot, wstrDataRoot + L".core\\",
                                               wstrDataRoot + L".core\\.independent\\",
                                               wstrDataRoot + L".core\\.independent\\ZTLIM\\"};
    const std::wstring wstrFolder = folders.back();
    ZTSTD_CreatePath3(wstrFolder.c_str(), false);
    // The text in a file may be hexadecimal: 0x20 becomes 32 in all five columns. The "-1" in the
    // next file keeps the built-in row, as it does in the registry.
    dataroots_test::WriteBytes(wstrFolder + L"LP_MaxCountOfHosts", "0x20");
    dataroots_test::WriteBytes(wstrFolder + L"LP_SslOnly", "-1");
    // These two registry values are decoys. Reading them would turn row 1 into 250 and row 4 into
    // zeros.
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 250);
    SetDword(m_wstrLimitsKey, L"LP_RovikMoving", 0);
    SetDword(m_wstrExternalKey, kTqpModeFlag, 1);
    Rebuild();
    EXPECT_EQ(4, ZTSTD_GetTqpMode());
    EXPECT_EQ((Values{32, 32, 32, 32, 32}), Row(1));
    EXPECT_EQ((Values{0, 1, 1, 1, 0}), Row(10));
    EXPECT_EQ((Values{1, 0, 0, 0, 1}), Row(4));  // the registry's value is not read
    for (const wchar_t* szwName : {L"LP_MaxCountOfHosts", L"LP_SslOnly"})
        DeleteFileW((wstrFolder + szwName).c_str());
    // RemoveDirectoryW removes only empty folders, so the innermost goes first. A failure here
    // also shows that something unexpected was left in one of them.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        EXPECT_TRUE(RemoveDirectoryW(it->c_str())) << GetLastError();
}

// A program started as ombrel starts, beside a marker that gives it this
// test's suffix, sees the override through the accessor.
TEST_F(Limits, ChildStartedAsTheProgramSeesTheOverride) {
    SetDword(m_wstrLimitsKey, L"LP_MaxCountOfHosts", 250);
    SetDword(m_wstrLimitsKey, L"LP_SslOnly", 0);
    // The child runs from a folder of its own because the suffix marker has to lie beside the
    // executable.
    dataroots_test::ScratchFolder folder(L"limitsexe");
    const std::wstring wstrExe = folder.Path() + L"limits_child.exe";
    ASSERT_TRUE(CopyFileW((testsupport::OwnFolder() + L"limits_child.exe").c_str(), wstrExe.c_str(), FALSE));
    // The suffix consists of ASCII letters and digits only, so narrowing it character by character
    // loses nothing.
    const std::string strSuffix(m_wstrSuffix.begin(), m_wstrSuffix.end());
    dataroots_test::WriteBytes(folder.Path() + L".stpsuffix", strSuffix + "\r\n");

    // The argument is a row id; the child prints that row and then its product mode. It sees 250
    // only if the marker leads it to the same registry root as this test.
    auto result = testsupport::RunChild(wstrExe, L"1");
    EXPECT_EQ(0u, result.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"1 LP_MaxCountOfHosts 250 250 250 250 250", L"mode 4"}), result.vecLines);
    result = testsupport::RunChild(wstrExe, L"10");
    EXPECT_EQ((std::vector<std::wstring>{L"10 LP_SslOnly 0 0 0 0 0", L"mode 4"}), result.vecLines);
    // 25 is one of the ids without a row, so the child prints "none" in place of a row.
    result = testsupport::RunChild(wstrExe, L"25");
    EXPECT_EQ((std::vector<std::wstring>{L"none", L"mode 4"}), result.vecLines);
    DeleteFileW(wstrExe.c_str());
}

}  // namespace
