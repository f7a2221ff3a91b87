// A fresh folder for trace files and reading them back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_path.h"
#include "tests/driver/file_text.h"

class TraceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_wstrFolder = testsupport::UniqueTempPath(L"trctest-");
        ASSERT_TRUE(CreateDirectoryW(m_wstrFolder.c_str(), nullptr));
    }
    void TearDown() override {
        ZTSTD_GetProcessTracer()->StartTraceFile(0, nullptr);
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((m_wstrFolder + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((m_wstrFolder + L"\\" + fd.cFileName).c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(m_wstrFolder.c_str());
    }

    std::wstring PathOf(const wchar_t* szwName) const { return m_wstrFolder + L"\\" + szwName; }

    static std::string ReadBytes(const std::wstring& wstrPath) { return agentdrv::ReadFileBytes(wstrPath); }

    // The file's lines (CR LF ends), decoded from UTF-8 after its BOM.
    static std::vector<std::wstring> ReadLines(const std::wstring& wstrPath) {
        std::string bytes = ReadBytes(wstrPath);
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        return agentdrv::Utf8CrLfLines(bytes);
    }

    std::wstring m_wstrFolder;
};
