// The trace file as an administrator turns it on: TraceLevel under the
// component's Debug key, "$ombrel.log" in the temporary root.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_folder_test.h"
#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/file_text.h"
#include "tests/driver/request.h"
#include "tests/support/trace_capture.h"
#include "tests/support/trace_level_key.h"

namespace {

using agentdrv::Request;
using agentdrv::RegValue;

// The Debug key is machine-wide, so these runs are alone (_Serial).
class TraceFile_Serial : public TempFolderTest {
protected:
    TraceFile_Serial() : TempFolderTest(L"ombrel-trace-") {}

    void SetTraceLevel(DWORD dwLevel) { ASSERT_TRUE(m_traceLevel.Set(dwLevel)); }

    std::wstring LogPath() const { return m_wstrFolder + L"\\$ombrel.log"; }

    // Runs a request of a mode that shows nothing, with the temporary root
    // pointed at the test's folder and two secrets whose names differ in case.
    DWORD RunRequest() {
        Request request;
        request.Set(RegValue::Dword(L"ZTRVK_MSG_MODE", 3));
        std::wstring wstrEnv = agentdrv::EnvironmentBlock(
            {{L"TMP", m_wstrFolder}, {L"TEMP", m_wstrFolder}, {L"DB_PASSWORD", L"upper-secret-value"}});
        // The block may hold both spellings even though one process's own
        // environment calls cannot make them.
        wstrEnv.pop_back();
        wstrEnv += std::wstring(L"db_password=lower-secret-value") + L'\0' + L'\0';
        agentdrv::StartOptions options;
        options.fullCommandLine = L"\"" + agentdrv::OmbrelPath() + L"\" GUIID=" + request.Id();
        options.environmentBlock = wstrEnv;
        try {
            // A child still running at the time-out is killed with the object.
            agentdrv::ChildProcess child(agentdrv::OmbrelPath(), options);
            return child.Wait(30000).value_or(0xFFFFFFFE);
        } catch (const agentdrv::DriverError&) {
            return 0xFFFFFFFF;
        }
    }

    // A well-formed prefix "dd.mm.yyyy hh:mm:ss.mmm PPPPPPPP.TTTTTTTT L4 ombrel: "
    // whose level and module (and what follows) are the ones given.
    static bool HasPrefix(const std::wstring& l, const wchar_t* szwLevelModule) {
        constexpr size_t kStampLength = 42;  // up to the level
        return TracePrefixLength(l) != 0 && l.compare(kStampLength, wcslen(szwLevelModule), szwLevelModule) == 0;
    }

    testsupport::ScopedTraceLevel m_traceLevel;
};

TEST_F(TraceFile_Serial, TraceLevelWritesTheLogInTheTemporaryRoot) {
    SetTraceLevel(4);
    ASSERT_EQ(0u, RunRequest());

    const std::string bytes = agentdrv::ReadFileBytes(LogPath());
    ASSERT_FALSE(bytes.empty()) << "no $ombrel.log in the temporary root";
    EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF"));
    EXPECT_EQ(std::string::npos, bytes.find("\xEF\xBB\xBF", 3));
    EXPECT_EQ(std::string::npos, bytes.find("secret-value"));

    const std::vector<std::wstring> lines = agentdrv::Utf8CrLfLines(bytes.substr(3));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(0u, lines[0].find(L"================================= Trace Log File. Pid=")) << lines[0];
    EXPECT_NE(std::wstring::npos, lines[0].find(L". Version - 1.0.0.0. Started ")) << lines[0];
    EXPECT_EQ(0u, lines[1].find(L"System: 'Microsoft Windows NT', Version: '")) << lines[1];
    EXPECT_NE(std::wstring::npos, lines[1].find(L"Timezone (")) << lines[1];
    EXPECT_EQ(L"Environment:", lines[2]);

    bool bUpperMasked = false, bLowerMasked = false, bTmpShown = false, bStarting = false, bTook = false;
    for (const std::wstring& l : lines) {
        bUpperMasked = bUpperMasked || l == L"DB_PASSWORD=*";
        bLowerMasked = bLowerMasked || l == L"db_password=*";
        bTmpShown = bTmpShown || l == L"TMP=" + m_wstrFolder;
        if (HasPrefix(l, L"L4 ombrel: Starting COmbrelApp::InitInstance "))
            bStarting = true;
        if (HasPrefix(l, L"L4 ombrel: ...COmbrelApp::InitInstance  took ")) {
            bTook = true;
            EXPECT_NE(std::wstring::npos, l.find(L" ms (User: ")) << l;
            EXPECT_NE(std::wstring::npos, l.find(L" FullLoad: ")) << l;
        }
    }
    EXPECT_TRUE(bUpperMasked);
    EXPECT_TRUE(bLowerMasked);
    EXPECT_TRUE(bTmpShown);
    EXPECT_TRUE(bStarting);
    EXPECT_TRUE(bTook);
    EXPECT_EQ(0u, lines.back().find(L"================================= Trace Log File. Pid=")) << lines.back();
    EXPECT_NE(std::wstring::npos, lines.back().find(L"). Closed - ")) << lines.back();
}

TEST_F(TraceFile_Serial, LevelZeroLeavesNoFile) {
    SetTraceLevel(0);
    ASSERT_EQ(0u, RunRequest());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(LogPath().c_str()));
}

}  // namespace
