// A test with a new empty folder of its own below the temporary folder,
// removed with everything in it when the test ends.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/driver/temp_folder.h"

class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(const wchar_t* szwPrefix) : m_szwPrefix(szwPrefix) {}

    void SetUp() override {
        m_wstrFolder = agentdrv::NewTempFolder(m_szwPrefix);
        m_wstrFolder.pop_back();  // without the trailing backslash, as paths are joined to it
    }
    void TearDown() override { agentdrv::RemoveTree(m_wstrFolder + L"\\"); }

    std::wstring m_wstrFolder;

private:
    const wchar_t* m_szwPrefix;
};
