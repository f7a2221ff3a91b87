/*
 * Checks how the trace level, file size, no-file flag and log name are put together from the
 * component's Debug registry key and the environment. The fixture owns that key: tests write
 * values through SetDword and SetString, which open it on first use, and TearDown removes it.
 * Other tests build a log name straight from its parts or start a child to see what the reserved
 * levels do. Both the key and the environment are shared state, so each table case clears them
 * before it sets its own.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/driver/child_process.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttracesettings.h"
#include "std/io/ztmodulepath.h"

namespace {

// The component's Debug key is machine-wide: these tests run alone (_Serial).
class TraceSettings_Serial : public ::testing::Test {
protected:
    void SetUp() override {
        m_wstrKey = ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\Debug";
        ClearEnvironment();
    }
    void TearDown() override {
        DeleteKey();
        ClearEnvironment();
    }

    // With nothing after the equals sign, _putenv removes the variable rather than leaving it
    // empty.
    static void ClearEnvironment() {
        _putenv("ZTCSPX_ENV_TRACELEVEL=");
        _putenv("ZTCSPX_ENV_TRC_NOFILE=");
        _wputenv(L"ZTCSPX_ENV_DOCKER_MODE=");
    }

    // The handle is closed and nulled first, so that the key really goes away and the next OpenKey
    // creates a new one. The result of the delete is ignored because a test may never have created
    // the key.
    void DeleteKey() {
        if (m_hKey) {
            RegCloseKey(m_hKey);
            m_hKey = nullptr;
        }
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
    }

    void SetDword(const wchar_t* szwName, DWORD dwValue) {
        OpenKey();
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_hKey, szwName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                                                sizeof(dwValue)));
    }
    void SetString(const wchar_t* szwName, const std::wstring& wstrValue) {
        OpenKey();
        // The size is in bytes and counts the terminator, as REG_SZ data should: L"run7" is stored
        // as 10 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_hKey, szwName, 0, REG_SZ, reinterpret_cast<const BYTE*>(wstrValue.c_str()),
                                                static_cast<DWORD>((wstrValue.size() + 1) * sizeof(wchar_t))));
    }
    // The key is created on the first write, so a case that sets no registry value runs with no
    // key at all. A failed ASSERT leaves this helper, not the test that called it.
    void OpenKey() {
        if (!m_hKey)
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                     nullptr, &m_hKey, nullptr));
    }

    std::wstring m_wstrKey;
    HKEY m_hKey = nullptr;
};

struct SettingsCase {
    const char* szName;
    // An empty optional means that the value is not written. That differs from 0: a stored NoFile
    // of 0 hides the environment, a missing one does not.
    std::optional<DWORD> regLevel;
    std::optional<DWORD> regNoFile;
    std::optional<DWORD> regMaxSize;
    const char* szEnvLevel;
    const char* szEnvNoFile;
    int nLevel;       // expected; -1: the preset stays
    int nNoFile;      // expected; -1: the preset stays
    uint64_t nSize;
};

TEST_F(TraceSettings_Serial, RegistryAndEnvironmentTable) {
    // A level of 0 in the registry lets the environment decide, but 0xFFFFFFFF does not: the "3"
    // beside it is ignored and the preset stays. Sizes go in as MB and come out as KB, so 1 gives
    // 1024, and 200000 gives 204800000, which is cut to 104857600. 4194304 MB is 2^32 KB, which 32
    // bits would turn into 0; the cap must still apply.
    const SettingsCase cases[] = {
        {"nothing set", {}, {}, {}, nullptr, nullptr, -1, -1, 0},
        {"registry wins over environment", 3u, {}, {}, "5", nullptr, 3, -1, 0},
        {"environment when registry is 0", 0u, {}, {}, "4", nullptr, 4, -1, 0},
        {"environment without registry value", {}, {}, {}, "2", nullptr, 2, -1, 0},
        {"environment in hexadecimal", {}, {}, {}, "0x3", nullptr, 3, -1, 0},
        {"environment with a trailing letter", {}, {}, {}, "5x", nullptr, -1, -1, 0},
        {"empty environment", {}, {}, {}, "", nullptr, -1, -1, 0},
        {"clamped to 7", 100u, {}, {}, nullptr, nullptr, 7, -1, 0},
        {"negative is 0", 0xFFFFFFFFu, {}, {}, "3", nullptr, -1, -1, 0},
        {"environment above 7", {}, {}, {}, "9", nullptr, 7, -1, 0},
        {"size of 1 MB", 1u, {}, 1u, nullptr, nullptr, 1, -1, 1024},
        {"size at its cap", 1u, {}, 200000u, nullptr, nullptr, 1, -1, 104857600},
        {"size needing 33 bits", 1u, {}, 4194304u, nullptr, nullptr, 1, -1, 104857600},
        {"no-file from the registry hides the environment", 1u, 0u, {}, nullptr, "1", 1, 0, 0},
        {"no-file from the environment", 1u, {}, {}, nullptr, "1", 1, 1, 0},
        {"no-file not a number", 1u, {}, {}, nullptr, "yes", 1, -1, 0},
    };
    const std::wstring wstrDefault = agentdrv::OwnModuleDir() + L"$unit_hstd-1103.log";
    for (const SettingsCase& c : cases) {
        DeleteKey();
        ClearEnvironment();
        if (c.regLevel)
            SetDword(L"TraceLevel", *c.regLevel);
        if (c.regNoFile)
            SetDword(L"NoFile", *c.regNoFile);
        if (c.regMaxSize)
            SetDword(L"TraceMaxSizeMB", *c.regMaxSize);
        if (c.szEnvLevel)
            _putenv_s("ZTCSPX_ENV_TRACELEVEL", c.szEnvLevel);
        if (c.szEnvNoFile)
            _putenv_s("ZTCSPX_ENV_TRC_NOFILE", c.szEnvNoFile);

        // The presets show which outputs are written. Level, no-file flag and name may keep
        // theirs, but the size is set in every case, to 0 when no limit is stored, so 77 must
        // never come back.
        std::wstring wstrName = L"preset";
        int nLevel = -1;
        uint64_t nSize = 77;
        int nNoFile = -1;
        ZTSTD::GetTraceInfo(wstrName, nLevel, nSize, nNoFile);
        EXPECT_EQ(c.nLevel, nLevel) << c.szName;
        EXPECT_EQ(c.nNoFile, nNoFile) << c.szName;
        EXPECT_EQ(c.nSize, nSize) << c.szName;
        // The name is replaced only together with the level; with no level found the caller's
        // "preset" stays.
        EXPECT_EQ(c.nLevel == -1 ? std::wstring(L"preset") : wstrDefault, wstrName) << c.szName;
    }
}

TEST_F(TraceSettings_Serial, NameFromDirectorySuffixAndContainerMode) {
    SetDword(L"TraceLevel", 2);
    SetString(L"TraceDir", L"C:\\traces");
    SetString(L"TraceSuffix", L"run7");
    std::wstring wstrName;
    int nLevel = 0;
    ZTSTD_GetTraceInfo(wstrName, nLevel);
    EXPECT_EQ(2, nLevel);
    EXPECT_EQ(L"C:\\traces\\$unit_hstd-1103~run7.log", wstrName);

    // Set between two calls in one process, so the container switch has to be read on each call.
    // It changes the "$" before the module name to "trace_" and leaves the rest alone.
    _wputenv(L"ZTCSPX_ENV_DOCKER_MODE=1");
    ZTSTD_GetTraceInfo(wstrName, nLevel);
    EXPECT_EQ(L"C:\\traces\\trace_unit_hstd-1103~run7.log", wstrName);
}

// The name from its parts, for a program that is not this one.
TEST(TraceFileName, BuiltFromItsParts) {
    struct Row {
        const wchar_t* szwTraceDir;
        const wchar_t* szwModule;
        bool bContainer;
        const wchar_t* szwSuffixForNames;
        const wchar_t* szwNodeId;
        const wchar_t* szwTraceSuffix;
        const wchar_t* szwExpected;
    };
    // The parts join as folder, "$" or "trace_", module name, suffix for names, "-1103", "-" and
    // the node, "~" and the trace suffix; an empty part takes its separator with it. The trace
    // folder wins over the module's folder, and ".\" stands in when neither is known. Just the
    // last extension is dropped, so "my.tool.exe" gives "my.tool".
    const Row rows[] = {
        {L"", L"D:\\Apps\\tool.exe", false, L"", L"", L"", L"D:\\Apps\\$tool-1103.log"},
        {L"", L"D:\\Apps\\tool.exe", true, L"", L"", L"", L"D:\\Apps\\trace_tool-1103.log"},
        {L"E:\\logs", L"D:\\Apps\\tool.exe", false, L"", L"", L"", L"E:\\logs\\$tool-1103.log"},
        {L"E:\\logs\\", L"D:\\Apps\\tool.exe", false, L"", L"", L"", L"E:\\logs\\$tool-1103.log"},
        {L"", L"D:\\Apps\\tool.exe", false, L"_node2", L"k8s-7", L"run1",
         L"D:\\Apps\\$tool_node2-1103-k8s-7~run1.log"},
        {L"", L"D:\\Apps\\my.tool.exe", false, L"", L"", L"", L"D:\\Apps\\$my.tool-1103.log"},
        {L"", L"D:\\Apps\\tool", false, L"", L"", L"", L"D:\\Apps\\$tool-1103.log"},
        {L"", L"tool.exe", false, L"", L"", L"", L".\\$tool-1103.log"},
        // The module name could not be had.
        {L"", L"", false, L"", L"", L"", L".\\$tracing-1103.log"},
        {L"", L"", true, L"", L"", L"x", L".\\trace_tracing-1103~x.log"},
        {L"E:\\logs", L"", false, L"", L"", L"", L"E:\\logs\\$tracing-1103.log"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.szwExpected, ZTSTD::MakeDefaultTraceFileName(row.szwTraceDir, row.szwModule, row.bContainer,
                                                                   row.szwSuffixForNames, row.szwNodeId,
                                                                   row.szwTraceSuffix))
            << row.szwModule << L" in " << row.szwTraceDir;
}

// The numeric values are four bytes read whatever their type.
TEST_F(TraceSettings_Serial, NumbersReadAsFourBytesOfAnyType) {
    OpenKey();
    const DWORD dwLevel = 3;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_hKey, L"TraceLevel", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&dwLevel),
                                            sizeof(dwLevel)));
    // One character and its terminator make exactly four bytes, 31 00 00 00, which read as 49. The
    // result also shows that the flag is passed on as it is, not reduced to 0 or 1.
    SetString(L"NoFile", L"1");  // the bytes of L"1": 49
    std::wstring wstrName;
    int nLevel = 0;
    uint64_t nSize = 0;
    int nNoFile = 0;
    ZTSTD::GetTraceInfo(wstrName, nLevel, nSize, nNoFile);
    EXPECT_EQ(3, nLevel);
    EXPECT_EQ(49, nNoFile);
}

// Last: the environment's suffix is read once per process and then kept.
TEST_F(TraceSettings_Serial, EnvironmentSuffixComesBeforeTheRegistryOne) {
    // Both suffixes are used, joined without a separator and the environment's first: "env" and
    // "reg" give "~envreg".
    _putenv("ZTCSPX_ENV_TRCSUFFIX=env");
    SetDword(L"TraceLevel", 1);
    SetString(L"TraceSuffix", L"reg");
    std::wstring wstrName;
    int nLevel = 0;
    ZTSTD_GetTraceInfo(wstrName, nLevel);
    EXPECT_EQ(agentdrv::OwnModuleDir() + L"$unit_hstd-1103~envreg.log", wstrName);
    _putenv("ZTCSPX_ENV_TRCSUFFIX=");
}

}  // namespace

namespace {

DWORD RunSettingsChild() {
    // The fallback value differs from each exit code expected below, so a child that gave no exit
    // code fails the check instead of passing for a result.
    return agentdrv::RunToExit(L"trc_settings_child.exe", L"").value_or(0xFFFFFFFE);
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST_F(TraceSettings_Serial, ReservedLevels) {
    // The stop level ends the process at once (a fatal stop, 1 without crash handling).
    SetDword(L"TraceLevel", ZTSTD::kTraceLevelStop);
    EXPECT_EQ(1u, RunSettingsChild());
    // The dump level goes on and counts as the highest level.
    SetDword(L"TraceLevel", ZTSTD::kTraceLevelDump);
    // The codes fit 10 plus the level in force: 17 for the highest level, 7, and 15 for the plain
    // level 5 below.
    EXPECT_EQ(17u, RunSettingsChild());
    SetDword(L"TraceLevel", 5);
    EXPECT_EQ(15u, RunSettingsChild());
}

}  // namespace
