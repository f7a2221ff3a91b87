// A fresh folder under the temporary root per test, with the framework up,
// and the reading of a raised error's code and newest template.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "support/error_check.h"

namespace io_test {

// Works depth first, because RemoveDirectoryW removes only an empty folder. A path that does not
// exist is harmless: the search finds nothing, the last call fails unnoticed, and the caller gets
// no result either way.
inline void RemoveTree(const std::wstring& wstrPath) {
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((wstrPath + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring wstrName = data.cFileName;
            // Without this skip the recursion would enter the same folder again through "." and
            // climb into the parent through "..".
            if (wstrName == L"." || wstrName == L"..")
                continue;
            const std::wstring wstrChild = wstrPath + L"\\" + wstrName;
            // DeleteFileW refuses a read-only file, so the attribute goes first; the retry tests
            // leave such a file behind when they stop early.
            SetFileAttributesW(wstrChild.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(wstrChild);
            else
                DeleteFileW(wstrChild.c_str());
        } while (FindNextFileW(hFind, &data));
        // An open search handle keeps the folder in use, so it is closed before the folder itself
        // is removed.
        FindClose(hFind);
    }
    RemoveDirectoryW(wstrPath.c_str());
}

inline std::wstring NewTempFolder(const wchar_t* szwTag) {
    wchar_t szwTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szwTemp);
    // The process id keeps two runs of the same test at the same time apart, the tick count two
    // runs one after the other.
    const std::wstring wstrFolder = std::wstring(szwTemp) + L"ztio_" + szwTag + L"_" +
                                    std::to_wstring(GetCurrentProcessId()) + L"_" +
                                    std::to_wstring(GetTickCount());
    RemoveTree(wstrFolder);
    CreateDirectoryW(wstrFolder.c_str(), nullptr);
    return wstrFolder;
}

inline void WriteBytes(const std::wstring& wstrPath, const std::string& strData) {
    HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // goes on without the file.
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << GetLastError();
    DWORD dw = 0;
    WriteFile(h, strData.data(), static_cast<DWORD>(strData.size()), &dw, nullptr);
    CloseHandle(h);
}

inline bool Exists(const std::wstring& wstrPath) {
    return GetFileAttributesW(wstrPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct Raised : testsupport::RaisedError {
    int nNewestTemplate = 0;
    std::wstring wstrLocPar1;
    std::wstring wstrLocPar3;
    std::wstring wstrLocPar4;
};

// When the call raises nothing, the result keeps its defaults. The template number and the
// parameters are filled only if the error offers the localization interface; otherwise they stay 0
// and empty.
inline Raised Catch(const std::function<void()>& call) {
    Raised r;
    testsupport::OnRaisedError(call, [&](ZTERR::Error& error) {
        testsupport::DescribeError(error, r);
        ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
        if (error.GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc))) {
            r.nNewestTemplate = pLoc->LocGetFormatId();
            r.wstrLocPar1 = pLoc->LocGetPar(1);
            r.wstrLocPar3 = pLoc->LocGetPar(3);
            r.wstrLocPar4 = pLoc->LocGetPar(4);
        }
    });
    return r;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTSTD_Initialize();
        const char* szTest = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Test names are plain C++ identifiers, so widening them one char at a time is enough.
        m_wstrDir = NewTempFolder(std::wstring(szTest, szTest + strlen(szTest)).c_str());
    }
    void TearDown() override {
        // The folder goes while the framework is still up, the reverse of the order in SetUp.
        RemoveTree(m_wstrDir);
        ZTSTD_Deinitialize();
    }
    std::wstring Path(const wchar_t* szwName) const { return m_wstrDir + L"\\" + szwName; }

    std::wstring m_wstrDir;
};

}  // namespace io_test
