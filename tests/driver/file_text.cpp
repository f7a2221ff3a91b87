/*
 * Reads whole files into bytes, with a file that cannot be opened giving the same empty string as
 * an empty one, and splits UTF-8 text into lines at CR LF.
 */
#include "tests/driver/file_text.h"

#include "tests/driver/unique.h"

#include <windows.h>

namespace agentdrv {

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return bytes;
    UniqueHandle file(opened);
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
    return bytes;
}

std::vector<std::wstring> Utf8CrLfLines(const std::string& utf8) {
    // UTF-16 never needs more units than UTF-8 has bytes, so this size is enough; it is then cut
    // to what was written.
    std::wstring text(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                      static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::vector<std::wstring> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find(L"\r\n", pos);
        if (end == std::wstring::npos) {
            // Text without a final CR LF is marked: "a\r\nb" gives "a" and "b<no CR LF>", so a
            // cut-off line fails a comparison.
            lines.push_back(text.substr(pos) + L"<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

}  // namespace agentdrv
