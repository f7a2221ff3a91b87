// A crash child run in a folder of its own: the child (under a name of the
// test's choice) with or without the stand-in dump tool beside it; what the
// run left behind (dumps, the tool's argument records, the recorded events)
// is read back from that folder.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace crash_test {

struct Dump {
    std::wstring wstrFolder;  // "~dumps..." below the run's folder
    std::wstring wstrName;    // the file name
    std::string strHead;      // its first four bytes
    std::vector<std::wstring> vecToolArgs;  // "pid=...", "cmdline=...", then the arguments
};

class CrashRun {
public:
    explicit CrashRun(const std::wstring& wstrExeName = L"crash_child.exe", bool bWithTool = true);
    ~CrashRun();
    CrashRun(const CrashRun&) = delete;
    CrashRun& operator=(const CrashRun&) = delete;

    // Runs "<exe> <mode> <event file> <extra>" and returns the full exit code
    // (0xFFFFFFFE when it did not end within the time-out).
    DWORD Run(const std::wstring& wstrMode, const std::wstring& wstrExtra = L"",
              const std::map<std::wstring, std::wstring>& environment = {}, const std::wstring& wstrCurrentDir = L"",
              DWORD dwTimeoutMs = 120000);

    const std::wstring& Folder() const { return m_wstrFolder; }
    const std::vector<std::wstring>& Output() const { return m_vecOutput; }
    DWORD ElapsedMs() const { return m_dwElapsedMs; }
    std::vector<Dump> Dumps() const;
    std::vector<std::wstring> Events() const;

private:
    std::wstring m_wstrFolder;
    std::wstring m_wstrExe;
    std::vector<std::wstring> m_vecOutput;
    DWORD m_dwElapsedMs = 0;
};

// The folder of the test program (build/bin), with a trailing backslash.
std::wstring BinFolder();

}  // namespace crash_test
