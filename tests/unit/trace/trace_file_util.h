// A fresh folder for trace files and reading them back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Fixture whose folder exists only between SetUp and TearDown. A derived fixture that overrides
// either has to call the base version: SetUp before it uses PathOf, and TearDown after it has let
// go of whatever uses the files.
class TraceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t szwTemp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, szwTemp);
        // GetTempPathW ends its result with a backslash, so none is added. If the name is already
        // taken, CreateDirectoryW fails and the test stops instead of sharing a folder.
        m_wstrFolder = std::wstring(szwTemp) + L"trctest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(m_wstrFolder.c_str(), nullptr));
    }
    void TearDown() override {
        // Comes first, because a trace file still open could keep the files and then the folder
        // from being removed.
        ZTSTD_GetProcessTracer()->StartTraceFile(0, nullptr);
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((m_wstrFolder + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // The entries "." and ".." arrive here too; DeleteFileW fails on directories and
                // the result is ignored.
                DeleteFileW((m_wstrFolder + L"\\" + fd.cFileName).c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(m_wstrFolder.c_str());
    }

    std::wstring PathOf(const wchar_t* szwName) const { return m_wstrFolder + L"\\" + szwName; }

    static std::string ReadBytes(const std::wstring& wstrPath) {
        std::string bytes;
        // The share flags let the open succeed while another handle is still writing the file.
        HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        // A file that cannot be opened reads as empty, so callers that expect content have to
        // check for it.
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        char buf[65536];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n)
            bytes.append(buf, n);
        CloseHandle(h);
        return bytes;
    }

    // The file's lines (CR LF ends), decoded from UTF-8 after its BOM.
    static std::vector<std::wstring> ReadLines(const std::wstring& wstrPath) {
        std::string bytes = ReadBytes(wstrPath);
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count is always enough
        // room.
        std::wstring wstr(bytes.size(), L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wstr.data(),
                                          static_cast<int>(wstr.size()));
        // The call returns 0 on failure and for empty input; both give no lines.
        wstr.resize(n > 0 ? static_cast<size_t>(n) : 0);
        std::vector<std::wstring> lines;
        size_t nPos = 0;
        while (nPos < wstr.size()) {
            size_t nEnd = wstr.find(L"\r\n", nPos);
            if (nEnd == std::wstring::npos) {
                // The marker makes a last line without its line end visible, so it cannot pass for
                // a complete one.
                lines.push_back(wstr.substr(nPos) + L"<no CR LF>");
                break;
            }
            lines.push_back(wstr.substr(nPos, nEnd - nPos));
            nPos = nEnd + 2;
        }
        return lines;
    }

    std::wstring m_wstrFolder;
};
