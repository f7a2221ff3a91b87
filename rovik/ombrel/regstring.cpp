/*
 * Fetches a registry text in two stages: the query repeats with a larger buffer until the data
 * fits, then type, size and terminators are checked before a string is built. Each failure gives
 * the same empty string, so a caller cannot tell a missing value from a malformed one.
 */
#include "rovik/ombrel/regstring.h"

#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kFirstBufferBytes = 4096;

// Needs cbData above 0, since the checks index nChars - 1; ReadRegString returns earlier for empty
// data.
bool IsAcceptedString(DWORD dwType, const wchar_t* pData, DWORD cbData)
{
    if (cbData % sizeof(wchar_t) != 0) return false;
    const DWORD nChars = cbData / sizeof(wchar_t);
    switch (dwType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return pData[nChars - 1] == L'\0';
    case REG_MULTI_SZ:
        // A lone NUL is an empty list; otherwise two must end the data.
        return pData[nChars - 1] == L'\0' && (nChars == 1 || pData[nChars - 2] == L'\0');
    default:
        return false;
    }
}

}  // namespace

CStringW ReadRegString(HKEY hKey, const wchar_t* szwValueName)
{
    std::vector<wchar_t> buffer(kFirstBufferBytes / sizeof(wchar_t));
    DWORD dwType = REG_NONE;
    DWORD cbData = kFirstBufferBytes;
    LONG nResult = ::RegQueryValueExW(hKey, szwValueName, nullptr, &dwType,
                                      reinterpret_cast<BYTE*>(buffer.data()), &cbData);
    while (nResult == ERROR_MORE_DATA) {
        // The value may still grow between two queries; the buffer always does.
        const size_t nBytesNow = buffer.size() * sizeof(wchar_t);
        const size_t nBytes = cbData > nBytesNow ? cbData : nBytesNow * 2;
        // Rounds up to whole characters: 5001 bytes take 2501.
        buffer.assign((nBytes + sizeof(wchar_t) - 1) / sizeof(wchar_t), L'\0');
        cbData = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        nResult = ::RegQueryValueExW(hKey, szwValueName, nullptr, &dwType,
                                     reinterpret_cast<BYTE*>(buffer.data()), &cbData);
    }
    if (nResult != ERROR_SUCCESS || cbData == 0) return CStringW();
    if (!IsAcceptedString(dwType, buffer.data(), cbData)) return CStringW();
    return CStringW(buffer.data(), static_cast<int>(::wcsnlen(buffer.data(), cbData / sizeof(wchar_t))));
}
