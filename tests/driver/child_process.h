// The program under test as a child process: started with a command line of
// the test's choice, waited for with a time-out, its full 32-bit exit code
// read through GetExitCodeProcess (the parent shell would see only 8 bits).
#pragma once

#include "tests/driver/unique.h"

#include <map>
#include <optional>
#include <string>

namespace agentdrv {

// Folder of the module holding this code (build/bin for the tests), with a
// trailing backslash.
std::wstring OwnModuleDir();
// ombrel.exe beside the driver's own module.
std::wstring OmbrelPath();

// The current environment with the given variables set (an empty value
// removes the variable), as a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& overrides);

struct StartOptions {
    // Arguments after the program's own quoted path; the child sees
    // "\"<exe>\" " + arguments as its command line.
    std::wstring arguments;
    // When set, the whole command line as given, path included.
    std::optional<std::wstring> fullCommandLine;
    // Variables changed in the child's environment.
    std::map<std::wstring, std::wstring> environment;
    // When set, the child's whole environment block exactly as given
    // ("name=value\0" ... "\0"); environment is not used then.
    std::optional<std::wstring> environmentBlock;
    // When set, an inheritable handle that becomes the child's standard
    // output; its standard input and error are this process's.
    HANDLE standardOutput = nullptr;
    // When set with standardOutput, an inheritable handle for its standard error.
    HANDLE standardError = nullptr;
    // When not empty, the child's current folder.
    std::wstring currentDirectory;
};

class ChildProcess {
public:
    ChildProcess(const std::wstring& exePath, const StartOptions& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&&) = default;
    // A child still running is killed, so a failed test leaves no window behind.
    ~ChildProcess();

    DWORD Pid() const { return m_pid; }
    HANDLE Handle() const { return m_process.Get(); }
    const std::wstring& CommandLine() const { return m_commandLine; }

    // The exit code once the child has ended within the time-out; nothing otherwise.
    std::optional<DWORD> Wait(DWORD timeoutMs);
    bool HasExited() const;
    // Milliseconds from start to exit, or to now while it runs.
    DWORD ElapsedMs() const;
    void Kill(UINT exitCode = 0xDEAD);

private:
    UniqueHandle m_process;
    DWORD m_pid = 0;
    std::wstring m_commandLine;
    ULONGLONG m_startTick = 0;
    mutable std::optional<ULONGLONG> m_exitTick;
};

std::wstring QuoteArgument(const std::wstring& arg);

// Runs a helper program that sits beside the driver's module with the given
// arguments and returns its full exit code; nothing when it did not end within
// the time-out (it is killed then).
std::optional<DWORD> RunToExit(const std::wstring& exeName, const std::wstring& arguments, DWORD timeoutMs = 30000);

}  // namespace agentdrv
