// The collector helper as a test sees it: started in a mode, its port known
// once it listens, what it received read back line by line. Killed (and its
// folder removed) when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/driver/child_process.h"
#include "tests/driver/file_text.h"
#include "tests/driver/temp_folder.h"

namespace testsupport {

class Collector {
public:
    // mode: normal, slowaccept, slowread, noread, absent.
    explicit Collector(const std::wstring& wstrMode) : m_wstrFolder(agentdrv::NewTempFolder(L"collector")) {
        agentdrv::StartOptions options;
        options.arguments = wstrMode + L" " + agentdrv::QuoteArgument(OutputPath()) + L" " +
                            agentdrv::QuoteArgument(m_wstrFolder + L"port.txt") + L" 120";
        m_child.emplace(agentdrv::OwnModuleDir() + L"collector.exe", options);
        for (int i = 0; i < 1000 && m_strPort.empty(); ++i) {
            const std::string strText = agentdrv::ReadFileBytes(m_wstrFolder + L"port.txt");
            if (!strText.empty() && strText.back() == '\n')
                m_strPort = strText.substr(0, strText.size() - 1);
            else
                Sleep(10);
        }
        EXPECT_FALSE(m_strPort.empty()) << "the collector did not say its port";
    }
    ~Collector() {
        m_child.reset();
        agentdrv::RemoveTree(m_wstrFolder);
    }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    const std::string& Port() const { return m_strPort; }
    std::wstring OutputPath() const { return m_wstrFolder + L"received.txt"; }
    std::string Received() const { return agentdrv::ReadFileBytes(OutputPath()); }

    // What arrived so far, split after each line feed; a rest without one is
    // the last entry.
    std::vector<std::string> Lines() const {
        std::vector<std::string> vecLines;
        const std::string strData = Received();
        size_t nStart = 0;
        for (size_t nEnd; (nEnd = strData.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
            vecLines.push_back(strData.substr(nStart, nEnd - nStart + 1));
        if (nStart < strData.size())
            vecLines.push_back(strData.substr(nStart));
        return vecLines;
    }

    // Waits until at least nCount whole lines have arrived (or the time is up).
    std::vector<std::string> WaitForLines(size_t nCount, DWORD dwTimeoutMs = 10000) const {
        const ULONGLONG nDeadline = GetTickCount64() + dwTimeoutMs;
        std::vector<std::string> vecLines = Lines();
        while (vecLines.size() < nCount && GetTickCount64() < nDeadline) {
            Sleep(20);
            vecLines = Lines();
        }
        return vecLines;
    }

private:
    std::wstring m_wstrFolder;
    std::optional<agentdrv::ChildProcess> m_child;
    std::string m_strPort;
};

}  // namespace testsupport
