#include "std/win32/ztfactseams.h"

#include <windows.h>

#include <openssl/err.h>

#include "std/trc/trace.h"

int ZTSTD::FactSeams::ReadExternalIntFlag(bool /*bCoreFlags*/, const wchar_t* /*szwName*/, int nDefault)
{
    return nDefault;
}

bool ZTSTD::FactSeams::ReadFocString(const wchar_t* /*szwName*/, const wchar_t* /*szwDefault*/,
                                     std::wstring& /*wstrValue*/)
{
    return false;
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
