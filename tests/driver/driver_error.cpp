/*
 * Turns failed API calls and wrong usage into DriverError exceptions, and converts text between
 * UTF-16 and UTF-8. ThrowWin32 uses Narrow because exception messages are byte strings. Both
 * conversions measure first and fill second, and return at once for empty text, since the Win32
 * functions reject a length of 0.
 */
#include "tests/driver/driver_error.h"

namespace agentdrv {

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

void ThrowWin32(const char* api, DWORD code) {
    wchar_t* message = nullptr;
    // The system allocates the buffer, so it is freed with LocalFree once copied. Inserts are
    // ignored because no arguments are passed for them. With no message text for the code, the
    // exception carries just the API name and the number.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length ? std::wstring(message, length) : std::wstring();
    if (message) LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    throw DriverError(std::string(api) + " failed: " + std::to_string(code) + (text.empty() ? "" : " ") +
                          Narrow(text),
                      code);
}

void ThrowUsage(const std::string& what) { throw DriverError(what, ERROR_INVALID_PARAMETER); }

}  // namespace agentdrv
