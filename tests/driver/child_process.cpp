/*
 * Starts child processes, waits for them with a limit and measures how long they ran. The
 * constructor settles command line, environment and standard handles, then keeps the process
 * handle, on which the other methods work. Whichever of Wait and HasExited first sees the exit
 * stores m_exitTick, and ElapsedMs falls back on it.
 */
#include "tests/driver/child_process.h"

#include "tests/driver/driver_error.h"

#include <vector>

namespace agentdrv {

std::wstring OwnModuleDir() {
    HMODULE module = nullptr;
    // The address of this function finds the module it is linked into, even if that is a DLL. The
    // reference count is left alone, so nothing has to be freed.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnModuleDir), &module))
        ThrowLastError("GetModuleHandleExW");
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) ThrowLastError("GetModuleFileNameW");
        // A full buffer means the path was cut off; the size then goes from 260 to 520 and so on
        // until it fits.
        if (length < path.size()) {
            std::wstring full(path.data(), length);
            return full.substr(0, full.find_last_of(L"\\/") + 1);
        }
        path.resize(path.size() * 2);
    }
}

std::wstring OmbrelPath() { return OwnModuleDir() + L"ombrel.exe"; }

std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& overrides) {
    // Case-insensitive names, as Windows compares them.
    struct Less {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
    };
    std::map<std::wstring, std::wstring, Less> vars;
    std::wstring hidden;  // "=C:"-style entries keep their place at the front
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) ThrowLastError("GetEnvironmentStringsW");
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry(p);
        // The search starts at index 1 since "=C:=C:\work" has a leading equals sign; such entries
        // are copied unchanged, while "Path=x" splits into name and value.
        size_t eq = entry.find(L'=', 1);
        if (entry[0] == L'=' || eq == std::wstring::npos) {
            hidden += entry;
            hidden.push_back(L'\0');
        } else {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    FreeEnvironmentStringsW(block);
    // An override of PATH replaces Path, because the map compares without case, and the name keeps
    // its existing spelling.
    for (const auto& [name, value] : overrides) {
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::wstring out = hidden;
    for (const auto& [name, value] : vars) {
        out += name + L"=" + value;
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

std::wstring QuoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes act as escapes only in front of a quote: one backslash and a quote become
        // three backslashes and a quote, while others stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

ChildProcess::ChildProcess(const std::wstring& exePath, const StartOptions& options) {
    m_commandLine = options.fullCommandLine ? *options.fullCommandLine
                                            : QuoteArgument(exePath) + (options.arguments.empty() ? L"" : L" ") +
                                                  options.arguments;
    // CreateProcessW may write to the command line, so it gets a copy.
    std::vector<wchar_t> mutableLine(m_commandLine.begin(), m_commandLine.end());
    mutableLine.push_back(L'\0');
    std::wstring env;
    if (options.environmentBlock)
        env = *options.environmentBlock;
    else if (!options.environment.empty())
        env = EnvironmentBlock(options.environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Handles are inherited just when output is redirected. STARTF_USESTDHANDLES replaces all
    // three standard handles, so input and error are filled in too.
    const BOOL inheritHandles = options.standardOutput ? TRUE : FALSE;
    if (options.standardOutput) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = options.standardOutput;
        startup.hStdError = options.standardError ? options.standardError : GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info{};
    m_startTick = GetTickCount64();
    if (!CreateProcessW(exePath.c_str(), mutableLine.data(), nullptr, nullptr, inheritHandles,
                        CREATE_UNICODE_ENVIRONMENT, env.empty() ? nullptr : env.data(),
                        options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup, &info))
        ThrowLastError("CreateProcessW");
    CloseHandle(info.hThread);
    m_process.Reset(info.hProcess);
    m_pid = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
    if (m_process && !HasExited()) Kill();
}

std::optional<DWORD> ChildProcess::Wait(DWORD timeoutMs) {
    DWORD result = WaitForSingleObject(m_process.Get(), timeoutMs);
    if (result == WAIT_TIMEOUT) return std::nullopt;
    if (result != WAIT_OBJECT_0) ThrowLastError("WaitForSingleObject");
    if (!m_exitTick) m_exitTick = GetTickCount64();
    DWORD code = 0;
    // Asked for after the wait, because a running process reports 259, which a program could also
    // return.
    if (!GetExitCodeProcess(m_process.Get(), &code)) ThrowLastError("GetExitCodeProcess");
    return code;
}

bool ChildProcess::HasExited() const {
    if (m_exitTick) return true;
    if (WaitForSingleObject(m_process.Get(), 0) != WAIT_OBJECT_0) return false;
    m_exitTick = GetTickCount64();
    return true;
}

DWORD ChildProcess::ElapsedMs() const {
    // HasExited sets m_exitTick before it returns true, so the dereference at the end is valid.
    if (!HasExited()) return static_cast<DWORD>(GetTickCount64() - m_startTick);
    // The process times are exact even when the exit was noticed late.
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(m_process.Get(), &created, &exited, &kernel, &user)) {
        ULARGE_INTEGER a{{created.dwLowDateTime, created.dwHighDateTime}};
        ULARGE_INTEGER b{{exited.dwLowDateTime, exited.dwHighDateTime}};
        // File times count 100-nanosecond units, 10000 to a millisecond: a difference of 12345678
        // gives 1234. A zero start or reversed times fall through to the ticks.
        if (b.QuadPart >= a.QuadPart && a.QuadPart != 0) return static_cast<DWORD>((b.QuadPart - a.QuadPart) / 10000);
    }
    return static_cast<DWORD>(*m_exitTick - m_startTick);
}

void ChildProcess::Kill(UINT exitCode) {
    // TerminateProcess fails on a process that has already ended; that is no error here.
    if (!TerminateProcess(m_process.Get(), exitCode) && !HasExited()) ThrowLastError("TerminateProcess");
    // Termination is asynchronous; the wait gives the child time to let go of its files before a
    // caller deletes them.
    WaitForSingleObject(m_process.Get(), 5000);
}

std::optional<DWORD> RunToExit(const std::wstring& exeName, const std::wstring& arguments, DWORD timeoutMs) {
    StartOptions options;
    options.arguments = arguments;
    ChildProcess child(OwnModuleDir() + exeName, options);
    return child.Wait(timeoutMs);
}

}  // namespace agentdrv
