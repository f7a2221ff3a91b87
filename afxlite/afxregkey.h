// CRegKey: the one owner of an open registry key; closes it when it goes.
#pragma once

#include <windows.h>

#include "std/base/ztunique.h"

class CRegKey {
public:
    CRegKey() noexcept = default;
    explicit CRegKey(HKEY hKey) noexcept : m_key(hKey) {}
    CRegKey(CRegKey&& other) noexcept = default;
    CRegKey& operator=(CRegKey&& other) noexcept = default;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    // The registry's own result codes are returned; a failure leaves no key held.
    LONG Open(HKEY hKeyParent, const wchar_t* pszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE) noexcept;
    LONG Create(HKEY hKeyParent, const wchar_t* pszKeyName, wchar_t* pszClass = nullptr,
                DWORD dwOptions = REG_OPTION_NON_VOLATILE, REGSAM samDesired = KEY_READ | KEY_WRITE,
                LPSECURITY_ATTRIBUTES pSecAttr = nullptr, DWORD* pdwDisposition = nullptr) noexcept;
    LONG Close() noexcept;

    // A value of another type than REG_DWORD is ERROR_INVALID_DATA.
    LONG QueryDWORDValue(const wchar_t* pszValueName, DWORD& dwValue) const noexcept;
    LONG QueryValue(const wchar_t* pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes) const noexcept;

    void Attach(HKEY hKey) noexcept;
    HKEY Detach() noexcept;
    operator HKEY() const noexcept { return m_key.Get(); }

private:
    ZTSTD::UniqueKey m_key;
};
