// A started framework with the data root moved to a fresh temporary folder
// and one file flag storage in it, for the file flag tests.
#pragma once

#include <cstdlib>
#include <string>

#include "std/base/cpointer.h"
#include "std/conf/ztconfigflags.h"
#include "tests/support/framework_up.h"
#include "tests/unit/io/io_fixture.h"

class FlagRootTest : public FrameworkUp {
protected:
    // The root is named after szwTag, the storage is szwSection's.
    void SetUpRoot(const wchar_t* szwTag, const wchar_t* szwSection) {
        FrameworkUp::SetUp();
        m_wstrRoot = io_test::NewTempFolder(szwTag);
        _wputenv((L"ZTCSPX_ROOT_PATH=" + m_wstrRoot).c_str());
        ZTSTD_CreateConfigFlagsStorage(&m_pFlags, true, L".core", L".independent", szwSection, 0);
        m_wstrFolder = m_wstrRoot + L"\\.core\\.independent\\" + szwSection + L"\\";
    }
    void TearDown() override {
        m_pFlags.Release();
        _wputenv(L"ZTCSPX_ROOT_PATH=");
        io_test::RemoveTree(m_wstrRoot);
        FrameworkUp::TearDown();
    }

    std::wstring m_wstrRoot;
    std::wstring m_wstrFolder;
    ZTSTD::CPointer<ZTSTD::ConfigFlags> m_pFlags;
};
