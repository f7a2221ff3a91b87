// Scoped environment, registry and folder fixtures of the data-root tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_path.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/ztinit.h"
#include "unit/io/io_fixture.h"

namespace dataroots_test {

// The framework up and no explicit suffix, before and after each test.
class FrameworkWithSuffix : public ::testing::Test {
protected:
    void SetUp() override {
        ZTSTD_Initialize();
        ZTSTD::SetLlSuffix(L"");
    }
    void TearDown() override {
        ZTSTD::SetLlSuffix(L"");
        ZTSTD_Deinitialize();
    }
};

// An 8-bit variable set (or removed, for null) for the scope; _putenv_s
// changes both the run-time's copy and the process environment.
class ScopedEnv {
public:
    ScopedEnv(const char* szName, const char* szValue) : m_strName(szName) {
        if (const char* szOld = std::getenv(szName))
            m_oldValue = szOld;
        _putenv_s(szName, szValue ? szValue : "");
    }
    ~ScopedEnv() { _putenv_s(m_strName.c_str(), m_oldValue ? m_oldValue->c_str() : ""); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_oldValue;
};

// A string or DWORD value under HKEY_LOCAL_MACHINE; the key is deleted with
// everything below it at the end.
class ScopedRegKey {
public:
    explicit ScopedRegKey(const std::wstring& wstrKey) : m_wstrKey(wstrKey) {
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, wstrKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &m_hKey, nullptr));
    }
    ~ScopedRegKey() {
        if (m_hKey)
            RegCloseKey(m_hKey);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
    }
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;

    void SetString(const wchar_t* szwName, const std::wstring& wstrValue, DWORD dwType = REG_SZ) {
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(m_hKey, szwName, 0, dwType,
                                                reinterpret_cast<const BYTE*>(wstrValue.c_str()),
                                                static_cast<DWORD>((wstrValue.size() + 1) * sizeof(wchar_t))));
    }
    void SetDword(const wchar_t* szwName, DWORD dwValue) {
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(m_hKey, szwName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                                                sizeof(dwValue)));
    }
    void Delete(const wchar_t* szwName) { RegDeleteValueW(m_hKey, szwName); }

private:
    std::wstring m_wstrKey;
    HKEY m_hKey = nullptr;
};

// Removes a suffix's whole component tree at the end. Tests run as parallel
// processes over one registry, so each test that writes keys has a suffix
// (and tree) of its own.
class ScopedSuffixTree {
public:
    explicit ScopedSuffixTree(const wchar_t* szwSuffix)
        : m_wstrKey(std::wstring(L"Software\\ZemtrakLab\\Components\\34_") + szwSuffix) {}
    ~ScopedSuffixTree() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str());
    }
    ScopedSuffixTree(const ScopedSuffixTree&) = delete;
    ScopedSuffixTree& operator=(const ScopedSuffixTree&) = delete;

private:
    std::wstring m_wstrKey;
};

// A new empty folder in the temporary folder, removed with its files.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* szwStem) {
        static LONG s_nNext = 0;
        m_wstrPath = testsupport::TempPath(L"j_" + std::wstring(szwStem) + L"_" + std::to_wstring(GetCurrentProcessId()) +
                                           L"_" + std::to_wstring(InterlockedIncrement(&s_nNext)) + L"\\");
        CreateDirectoryW(m_wstrPath.c_str(), nullptr);
    }
    ~ScratchFolder() { io_test::RemoveTree(m_wstrPath.substr(0, m_wstrPath.size() - 1)); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& Path() const { return m_wstrPath; }  // ends with "\"

private:
    std::wstring m_wstrPath;
};

using io_test::WriteBytes;

inline std::wstring Expanded(const wchar_t* szwText) {
    wchar_t szwBuf[4096] = {};
    ExpandEnvironmentStringsW(szwText, szwBuf, 4096);
    return szwBuf;
}

}  // namespace dataroots_test
