/*
 * Makes a folder of a test's own, clears folder trees and splits a UTF-8 file into wide lines. The
 * paths carry a trailing backslash throughout: NewTempFolder adds it, and RemoveTree appends names
 * and the search wildcard straight to it, also when it recurses.
 */
#include "tests/driver/temp_folder.h"

#include <windows.h>

#include <atomic>

#include "tests/driver/driver_error.h"
#include "tests/driver/file_text.h"
#include "tests/driver/unique.h"

namespace agentdrv {

std::wstring NewTempFolder(const std::wstring& prefix) {
    static std::atomic<int> count{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // GetTickCount moves in coarse steps, so two calls can see the same value; the counter still
    // keeps their names apart.
    const std::wstring folder = std::wstring(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++count);
    if (!CreateDirectoryW(folder.c_str(), nullptr)) ThrowLastError("CreateDirectoryW");
    return folder + L"\\";
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW((folder + L"*").c_str(), &data);
    if (found != INVALID_HANDLE_VALUE) {
        ZTSTD::UniqueFind find(found);
        do {
            const std::wstring name = data.cFileName;
            // Recursing into these would never end or would climb to the parent. The continue
            // still runs FindNextFileW, as it jumps to the loop's condition.
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + L"\\");
            else
                DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(find.Get(), &data));
    }
    // The search handle is out of scope by now; an open one could keep the directory from going.
    RemoveDirectoryW(folder.c_str());
}

std::vector<std::wstring> ReadLfLines(const std::wstring& path) {
    const std::string bytes = ReadFileBytes(path);
    std::wstring text(bytes.size(), L'\0');
    // UTF-8 text never has more UTF-16 units than bytes, so one wide character per byte is room
    // enough.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                      static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace agentdrv
