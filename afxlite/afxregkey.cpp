/*
 * Opens, creates and reads registry keys through a single owned handle, m_key. Open and Create
 * hand a new handle to Attach only on success, the queries use whatever is held, and Detach gives
 * the handle up without closing it.
 */
#include "afxlite/afxregkey.h"

LONG CRegKey::Open(HKEY hKeyParent, const wchar_t* pszKeyName, REGSAM samDesired) noexcept
{
    HKEY hKey = nullptr;
    const LONG lRes = ::RegOpenKeyExW(hKeyParent, pszKeyName, 0, samDesired, &hKey);
    if (lRes == ERROR_SUCCESS) Attach(hKey);
    return lRes;
}

LONG CRegKey::Create(HKEY hKeyParent, const wchar_t* pszKeyName, wchar_t* pszClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES pSecAttr, DWORD* pdwDisposition) noexcept
{
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    const LONG lRes = ::RegCreateKeyExW(hKeyParent, pszKeyName, 0, pszClass, dwOptions, samDesired,
                                        pSecAttr, &hKey, &dwDisposition);
    // Written on failure too; the local starts at 0, so the caller does not read an unset value.
    if (pdwDisposition) *pdwDisposition = dwDisposition;
    if (lRes == ERROR_SUCCESS) Attach(hKey);
    return lRes;
}

LONG CRegKey::Close() noexcept
{
    // The holder keeps the last-error value; a key that fails to close was
    // not a valid one.
    return m_key.Close() ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG CRegKey::QueryValue(const wchar_t* pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes) const noexcept
{
    return ::RegQueryValueExW(m_key.Get(), pszValueName, nullptr, pdwType, static_cast<BYTE*>(pData), pnBytes);
}

LONG CRegKey::QueryDWORDValue(const wchar_t* pszValueName, DWORD& dwValue) const noexcept
{
    DWORD dwType = 0;
    DWORD dwData = 0;
    ULONG nBytes = sizeof(dwData);
    const LONG lRes = QueryValue(pszValueName, &dwType, &dwData, &nBytes);
    if (lRes != ERROR_SUCCESS) return lRes;
    // The query checks only that the data fits: a REG_SZ value of four bytes would pass it and is
    // refused here. dwValue is assigned only after both checks, so a default set by the caller
    // survives any failure.
    if (dwType != REG_DWORD || nBytes != sizeof(dwData)) return ERROR_INVALID_DATA;
    dwValue = dwData;
    return ERROR_SUCCESS;
}

void CRegKey::Attach(HKEY hKey) noexcept
{
    // Attaching the handle already held changes nothing, so it is not replaced by itself.
    if (hKey == m_key.Get()) return;
    m_key.Reset(hKey);
}

HKEY CRegKey::Detach() noexcept
{
    return m_key.Release();
}
