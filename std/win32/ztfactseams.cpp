#include "std/win32/ztfactseams.h"

#include <windows.h>

#include <openssl/err.h>

#include "std/err/errapi.h"
#include "std/trc/trace.h"

std::wstring ZTSTD::FactSeams::FolderOf(const std::wstring& wstrPath)
{
    const size_t nSep = wstrPath.find_last_of(L"\\/");
    if (nSep == std::wstring::npos)
        return std::wstring();
    std::wstring wstrFolder = wstrPath.substr(0, nSep + 1);
    if (wstrFolder == L"\\\\" || wstrFolder == L"//")
        return wstrPath;
    const std::wstring wstrRest = wstrPath.substr(nSep + 1);
    if (wstrRest == L"." || wstrRest == L"..")
        return wstrPath;
    return wstrFolder;
}

bool ZTSTD::FactSeams::IfExists3(const wchar_t* szwPath)
{
    if (!szwPath)
        ZTSTD_THROW_BAD_PARAM("szwFileName");
    if (GetFileAttributesW(szwPath) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
        return false;
    ZTSTD_THROW_WIN32_UNMAPPED(dwError);
}

void ZTSTD::FactSeams::TraceCryptoErrors(int nLine)
{
    for (unsigned long nCode = ERR_get_error(); nCode != 0; nCode = ERR_get_error())
    {
        char szText[256] = {};
        ERR_error_string_n(nCode, szText, sizeof(szText));
        ZTSTDTRC::Trace(1, L"ZTSTD", L"OpenSSL error, file:%hs, line:%u; error code: %u, message: %hs", __FILE__,
                        static_cast<unsigned>(nLine), static_cast<unsigned>(nCode), szText);
    }
}
