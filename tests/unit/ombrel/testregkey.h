// A registry key of the test's own under HKEY_CURRENT_USER, removed with
// everything below it when the test ends, and raw value writing for it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afxlite/afxregkey.h"

// A value's raw bytes, written exactly as given (type, size and content).
struct RawValue {
    DWORD dwType;
    std::vector<BYTE> bytes;
};

// The bytes of a wide text, each character as two bytes; no terminator is added.
inline std::vector<BYTE> WideBytes(const std::wstring& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    return std::vector<BYTE>(p, p + text.size() * sizeof(wchar_t));
}

class TestRegKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_wstrPath = L"Software\\ZemtrakLab\\OmbrelUnitTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-"
                   + std::to_wstring(::GetTickCount());
        ASSERT_EQ(m_key.Create(HKEY_CURRENT_USER, m_wstrPath.c_str()), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        m_key.Close();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_wstrPath.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, m_wstrPath.c_str());
    }

    // The one value a table row reads: "value", written as the row gives it
    // or removed when the row has none. Returns its name.
    const wchar_t* PutRowValue(bool bPresent, const RawValue& value)
    {
        const wchar_t* szwName = L"value";
        ::RegDeleteValueW(m_key, szwName);
        if (bPresent) SetRaw(szwName, value);
        return szwName;
    }

    // The registry extends a string value whose count misses its terminator
    // when a NUL follows in memory; non-NUL padding keeps the size as given.
    void SetRaw(const wchar_t* szwName, const RawValue& value)
    {
        std::vector<BYTE> padded(value.bytes);
        padded.push_back('X');
        padded.push_back('X');
        ASSERT_EQ(::RegSetValueExW(m_key, szwName, 0, value.dwType, padded.data(),
                                   static_cast<DWORD>(value.bytes.size())),
                  ERROR_SUCCESS);
        DWORD dwType = 0;
        DWORD cbData = 0;
        ASSERT_EQ(::RegQueryValueExW(m_key, szwName, nullptr, &dwType, nullptr, &cbData), ERROR_SUCCESS);
        ASSERT_EQ(dwType, value.dwType);
        ASSERT_EQ(cbData, value.bytes.size()) << "the registry changed the value's size";
    }

    CRegKey m_key;
    std::wstring m_wstrPath;
};
