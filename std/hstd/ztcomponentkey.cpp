#include "std/base/ztcomponentkey.h"

#include "std/base/ztllsuffix.h"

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
    return ZTSTD_GetProductRegRoot() + L"\\" + wstrPart1 + L"\\" + wstrPart2;
}
