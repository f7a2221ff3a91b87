// Failures of the agent test driver. The driver stands outside the program
// under test, so it has an error type of its own rather than the framework's.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace agentdrv {

class DriverError : public std::runtime_error {
public:
    DriverError(const std::string& what, DWORD code) : std::runtime_error(what), m_code(code) {}
    DWORD Code() const { return m_code; }

private:
    DWORD m_code;
};

// Raises a DriverError naming the API and the Win32 code with its message.
[[noreturn]] void ThrowWin32(const char* api, DWORD code);
[[noreturn]] inline void ThrowLastError(const char* api) { ThrowWin32(api, GetLastError()); }
[[noreturn]] void ThrowUsage(const std::string& what);

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

}  // namespace agentdrv
