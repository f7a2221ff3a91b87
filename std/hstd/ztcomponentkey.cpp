#include "std/hstd/ztcomponentkey.h"

#include "std/hstd/ztllsuffix.h"
#include "std/base/ztunique.h"

#include <utility>

namespace {

// The product number 52, written in hexadecimal.
constexpr wchar_t kProductRegRoot[] = L"Software\\ZemtrakLab\\Components\\34";
constexpr wchar_t kTestInstallationRegRoot[] = L"Software\\ztcvsecret\\";
constexpr wchar_t kTestInstallationSuffix[] = L"ZTTST";

}  // namespace

std::wstring ZTSTD_GetProductRegRoot()
{
    if (ZTSTD_GetLlSuffix() == kTestInstallationSuffix) return kTestInstallationRegRoot;
    return kProductRegRoot + ZTSTD_GetLlSuffixForNames();
}

std::wstring ZTSTD_GetComponentRegKey(const std::wstring& wstrPart1, const std::wstring& wstrPart2)
{
    // The test installation's root ends in a separator already; a doubled one
    // would name an empty key, which the registry refuses.
    std::wstring wstrKey = ZTSTD_GetProductRegRoot();
    if (wstrKey.empty() || wstrKey.back() != L'\\') wstrKey += L'\\';
    return wstrKey + wstrPart1 + L"\\" + wstrPart2;
}

LONG ZTSTD_OpenDebugKey(HKEY& hKey)
{
    const std::wstring wstrKey = ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\Debug";
    HKEY hNew = nullptr;
    const LONG nResult = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wstrKey.c_str(), 0, KEY_READ, &hNew);
    if (nResult != ERROR_SUCCESS) return nResult;
    // The key the caller held before is closed.
    ZTSTD::UniqueKey previous(std::exchange(hKey, hNew));
    return ERROR_SUCCESS;
}

LONG ZTSTD_RegQueryDword(HKEY hKey, DWORD& dwValue, const wchar_t* szwValueName)
{
    // The value's type is not looked at: four bytes are read as they are.
    DWORD dwData = 0;
    DWORD cbData = sizeof(dwData);
    const LONG nResult =
        RegQueryValueExW(hKey, szwValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&dwData), &cbData);
    if (nResult != ERROR_SUCCESS) return nResult;
    dwValue = dwData;
    return ERROR_SUCCESS;
}
