// ombrel.exe as the agent starts it, with the socket reporter's settings
// naming a collector: a request it reports reaches the collector as one line,
// and a collector that stalls does not hold the program up. The program runs
// from a folder of its own whose instance-suffix marker keeps its settings
// apart from every other program's.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/base/ztunique.h"
#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztllsuffix.h"
#include "support/collector.h"
#include "tests/driver/child_process.h"
#include "tests/driver/request.h"
#include "tests/driver/temp_folder.h"

namespace {

using namespace agentdrv;

// Sets up an isolated copy of the program for one test: folder, marker file and registry key are
// made in the constructor and removed in the destructor. The process id in the suffix keeps
// parallel test processes apart; two objects alive in one process would share a key.
class SuffixedOmbrel {
public:
    SuffixedOmbrel(const std::string& strPort)
        : m_wstrFolder(NewTempFolder(L"ombrelvmq")), m_wstrSuffix(L"vmq" + std::to_wstring(GetCurrentProcessId())) {
        CopyFileW(OmbrelPath().c_str(), (m_wstrFolder + L"ombrel.exe").c_str(), FALSE);
        // The suffix is plain ASCII (for process id 4321, "vmq4321"), so one byte per character
        // loses nothing, and the marker holds 7 bytes without a terminator.
        const std::string strMarker(m_wstrSuffix.begin(), m_wstrSuffix.end());
        {
            // The inner block closes the marker before the program starts; opened with share mode
            // 0, it could not be read by another process until then.
            const ZTSTD::UniqueFileHandle marker(CreateFileW((m_wstrFolder + L".stpsuffix").c_str(), GENERIC_WRITE,
                                                             0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD dwWritten = 0;
            WriteFile(marker.Get(), strMarker.data(), static_cast<DWORD>(strMarker.size()), &dwWritten, nullptr);
        }

        // The suffix must be set before the path is asked for, or the settings would go to a
        // different key than the suffixed copy's.
        ZTSTD::SetLlSuffix(m_wstrSuffix.c_str());
        m_wstrKey = ZTSTD_GetComponentRegKey(L".core", L".independent") + L"\\VMQ";
        ZTSTD::SetLlSuffix(L"");
        ZTSTD::UniqueKey key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                            nullptr) != ERROR_SUCCESS)
            return;
        const std::wstring wstrPort(strPort.begin(), strPort.end());
        SetString(key.Get(), L"target_address", L"127.0.0.1");
        SetString(key.Get(), L"target_port", wstrPort);
    }
    ~SuffixedOmbrel() {
        // Deleting the key takes its values with it. The program must have ended by now, since a
        // running executable cannot be deleted; RunUnlistedBlocking sees to that by destroying its
        // child before it returns.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
        RemoveTree(m_wstrFolder);
    }
    SuffixedOmbrel(const SuffixedOmbrel&) = delete;
    SuffixedOmbrel& operator=(const SuffixedOmbrel&) = delete;

    std::wstring Exe() const { return m_wstrFolder + L"ombrel.exe"; }
    std::wstring Instance() const { return L"ztcorvanta_" + m_wstrSuffix; }

private:
    static void SetString(HKEY hKey, const wchar_t* szwName, const std::wstring& wstrValue) {
        RegSetValueExW(hKey, szwName, 0, REG_SZ, reinterpret_cast<const BYTE*>(wstrValue.c_str()),
                       static_cast<DWORD>((wstrValue.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring m_wstrFolder;
    std::wstring m_wstrSuffix;
    std::wstring m_wstrKey;
};

// A blocking-applications request without its list: the program reports
// that it cannot show it and ends with 0, without a window.
void WriteUnlistedBlockingRequest(Request& request) {
    request.SetDword(L"ZTRVK_MSG_MODE", 2)
        .SetString(L"ZTRVK_PMBP_CAPTION", L"Patch")
        .SetString(L"ZTRVK_PMBP_HEADCAPT", L"Close")
        .SetString(L"ZTRVK_PMBP_HEADDESC", L"These:")
        .SetString(L"ZTRVK_PMBP_RETRYBTN", L"Retry")
        .SetString(L"ZTRVK_PMBP_IGNOREBTN", L"Ignore")
        .SetString(L"ZTRVK_PMBP_CANCELBTN", L"Cancel")
        .SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", {L"Application"});
}

struct ChildEnd {
    std::optional<DWORD> exitCode;
    DWORD dwElapsedMs = 0;
};

// The unlisted blocking request run to its end by the suffixed copy.
ChildEnd RunUnlistedBlocking(const SuffixedOmbrel& ombrel) {
    Request request;
    WriteUnlistedBlockingRequest(request);
    ChildProcess child(ombrel.Exe(), {.arguments = L"GUIID=" + request.Id()});
    ChildEnd end;
    // The wait comes first so that ElapsedMs measures a finished run. After a time-out exitCode
    // stays empty, which compares unequal to 0, and the child is killed on return.
    end.exitCode = child.Wait(20000);
    end.dwElapsedMs = child.ElapsedMs();
    return end;
}

TEST(OmbrelSocketReport, AReportedRequestReachesTheCollectorAsOneLine) {
    testsupport::Collector collector(L"normal");
    SuffixedOmbrel ombrel(collector.Port());
    const ChildEnd end = RunUnlistedBlocking(ombrel);
    EXPECT_EQ(std::optional<DWORD>(0), end.exitCode);
    const std::vector<std::string> lines = collector.WaitForLines(1);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("{\"descr\":\"Could not display blocking processes info. #")) << lines[0];
    const std::wstring wstrInstance = ombrel.Instance();
    EXPECT_NE(std::string::npos,
              lines[0].find("\"ztinst\":\"" + std::string(wstrInstance.begin(), wstrInstance.end()) + "\""))
        << lines[0];
    // An extra line might come late; the pause gives it time to show up before the count is taken.
    Sleep(300);
    EXPECT_EQ(1u, collector.Lines().size());
}

TEST(OmbrelSocketReport, AStalledCollectorDoesNotHoldTheProgramUp) {
    testsupport::Collector collector(L"slowaccept");
    SuffixedOmbrel ombrel(collector.Port());
    const ChildEnd end = RunUnlistedBlocking(ombrel);
    EXPECT_EQ(std::optional<DWORD>(0), end.exitCode);
    // The 8-second limit is well under the 20 seconds Wait allows, so a run that is held up yet
    // ends with 0 still fails here.
    EXPECT_LT(end.dwElapsedMs, 8000u);
}

}  // namespace
