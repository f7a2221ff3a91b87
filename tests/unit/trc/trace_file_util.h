// A fresh folder for trace files and reading them back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder_test.h"
#include "tests/driver/file_text.h"

class TraceFileTest : public TempFolderTest {
protected:
    TraceFileTest() : TempFolderTest(L"trctest-") {}

    void TearDown() override {
        ZTSTD_GetProcessTracer()->StartTraceFile(0, nullptr);
        TempFolderTest::TearDown();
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

};
