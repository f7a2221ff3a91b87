// Stand-in for the instance suffix until the marker file and the explicit
// setters exist: every process is the main installation.
#include "std/base/ztllsuffix.h"

std::wstring ZTSTD_GetLlSuffix()
{
    return std::wstring();
}

std::wstring ZTSTD_GetLlSuffixForNames()
{
    const std::wstring wstrSuffix = ZTSTD_GetLlSuffix();
    return wstrSuffix.empty() ? std::wstring() : L"_" + wstrSuffix;
}
