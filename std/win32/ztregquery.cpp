#include "std/win32/ztregquery.h"

#include <cwchar>

namespace {

// Asks for type and size, then reads the data into a zero-filled buffer with
// one character more than the data needs, so that what was read always ends
// inside the buffer. nResult is the code to return; the buffer is filled only
// when it is ERROR_SUCCESS and the value was not empty.
struct WideValue {
    LONG nResult = ERROR_SUCCESS;
    DWORD dwType = REG_NONE;
    std::vector<wchar_t> buffer;
};

WideValue QueryWideValue(HKEY hKey, const wchar_t* szwValueName, DWORD dwWantedType1, DWORD dwWantedType2)
{
    WideValue value;
    DWORD cbData = 0;
    value.nResult = ::RegQueryValueExW(hKey, szwValueName, nullptr, &value.dwType, nullptr, &cbData);
    if (value.nResult != ERROR_SUCCESS || cbData == 0) return value;
    if (value.dwType != dwWantedType1 && value.dwType != dwWantedType2) {
        value.nResult = ERROR_BAD_CONFIGURATION;
        return value;
    }
    value.buffer.assign(cbData / sizeof(wchar_t) + 1, L'\0');
    value.nResult = ::RegQueryValueExW(hKey, szwValueName, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(value.buffer.data()), &cbData);
    if (value.nResult != ERROR_SUCCESS) value.buffer.clear();
    return value;
}

}  // namespace

LONG RegQueryWString(HKEY hKey, std::wstring& wstrValue, const wchar_t* szwValueName)
{
    wstrValue.clear();
    const WideValue value = QueryWideValue(hKey, szwValueName, REG_SZ, REG_EXPAND_SZ);
    if (!value.buffer.empty())
        wstrValue.assign(value.buffer.data(), ::wcsnlen(value.buffer.data(), value.buffer.size()));
    return value.nResult;
}

LONG RegQueryMultiWString(HKEY hKey, std::vector<std::wstring>& vecValues, const wchar_t* szwValueName)
{
    vecValues.clear();
    const WideValue value = QueryWideValue(hKey, szwValueName, REG_MULTI_SZ, REG_MULTI_SZ);
    const wchar_t* pPos = value.buffer.data();
    size_t nLeft = value.buffer.size();
    while (nLeft > 0) {
        const size_t nLen = ::wcsnlen(pPos, nLeft);
        if (nLen == 0) break;  // the empty string that ends the list
        vecValues.emplace_back(pPos, nLen);
        if (nLen >= nLeft) break;
        pPos += nLen + 1;
        nLeft -= nLen + 1;
    }
    return value.nResult;
}
