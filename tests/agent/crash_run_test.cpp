// ombrel.exe as an administrator makes it stop or dump through its trace
// settings: the reserved TraceLevel values under the component's Debug key.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "std/base/ztunique.h"
#include "tests/driver/child_process.h"
#include "tests/driver/file_text.h"
#include "tests/driver/request.h"
#include "tests/driver/temp_folder.h"
#include "tests/support/trace_level_key.h"

namespace {

using agentdrv::RegValue;
using agentdrv::Request;

// The Debug key is machine-wide, so these runs are alone (_Serial).
class OmbrelCrash_Serial : public ::testing::Test {
protected:
    void SetUp() override {
        m_wstrRoot = agentdrv::NewTempFolder(L"ombrel-crashrun-");
        m_wstrDumps = agentdrv::OwnModuleDir() + L"\\~dumps\\";
        agentdrv::RemoveTree(m_wstrDumps);
    }
    void TearDown() override {
        agentdrv::RemoveTree(m_wstrDumps);
        agentdrv::RemoveTree(m_wstrRoot);
    }

    void SetTraceLevel(DWORD dwLevel) { ASSERT_TRUE(m_traceLevel.Set(dwLevel)); }

    // A request of a mode that shows nothing.
    DWORD RunRequest() {
        Request request;
        request.Set(RegValue::Dword(L"ZTRVK_MSG_MODE", 3));
        agentdrv::StartOptions options;
        options.arguments = L"GUIID=" + request.Id();
        options.environment[L"TMP"] = m_wstrRoot;
        options.environment[L"TEMP"] = m_wstrRoot;
        agentdrv::ChildProcess child(agentdrv::OmbrelPath(), options);
        return child.Wait(60000).value_or(0xFFFFFFFE);
    }

    bool DumpExists(const wchar_t* szwName, std::string* pstrHead = nullptr) const {
        ZTSTD::UniqueFileHandle file(CreateFileW((m_wstrDumps + szwName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
        if (file && pstrHead) {
            char szHead[4] = {};
            DWORD dwRead = 0;
            ReadFile(file.Get(), szHead, 4, &dwRead, nullptr);
            pstrHead->assign(szHead, dwRead);
        }
        return static_cast<bool>(file);
    }

    // The dump is there and is a minidump.
    void ExpectDump(const wchar_t* szwName) const {
        std::string strHead;
        EXPECT_TRUE(DumpExists(szwName, &strHead)) << szwName;
        EXPECT_EQ("MDMP", strHead) << szwName;
    }

    std::wstring m_wstrRoot;
    testsupport::ScopedTraceLevel m_traceLevel;
    std::wstring m_wstrDumps;
};

TEST_F(OmbrelCrash_Serial, StopLevelEndsWithExitCode3AndABreakpointDump) {
    SetTraceLevel(49965);
    EXPECT_EQ(3u, RunRequest());
    ExpectDump(L"0x80000003ombrel.dmp");
}

TEST_F(OmbrelCrash_Serial, DumpLevelWritesADiagnosticDumpAndTheRunEndsAsUsual) {
    SetTraceLevel(49966);
    EXPECT_EQ(0u, RunRequest());
    ExpectDump(L"diagombrel.dmp");
    // The level counts as the highest one: the trace file is written.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_wstrRoot + L"$ombrel.log").c_str()));
}

}  // namespace
