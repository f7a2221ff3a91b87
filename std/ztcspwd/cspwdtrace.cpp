#include <openssl/err.h>

#include <string>

#include "std/conv/ztconv.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/trc/trace.h"
#include "std/ztcspwd/ztcspwd.h"

void ZTCSPWD_TraceOpenSslErrors(int nLine) {
    for (unsigned long nCode = ERR_get_error(); nCode != 0; nCode = ERR_get_error()) {
        char szText[256] = {};
        ERR_error_string_n(nCode, szText, sizeof(szText));
        ZTSTDTRC::Trace(4, L"ZTCSPWD", L"OpenSSL error, file:%hs, line:%u; error code: %u, message: %hs", __FILE__,
                        static_cast<unsigned>(nLine), static_cast<unsigned>(nCode), szText);
    }
}

void ZTCSPWD_TraceWinApiError(int nLine) {
    const DWORD dwError = GetLastError();
    std::wstring wstrText;
    ZTSTD_GetSystemErrorText(dwError, wstrText);
    // The system's texts end with a line break; the trace line has its own.
    while (!wstrText.empty() && (wstrText.back() == L'\n' || wstrText.back() == L'\r'))
        wstrText.pop_back();
    std::string strText;
    try {
        strText = ZTSTD_AnsiFromWide(wstrText.c_str()).Get();
    } catch (...) {
        // A text the code page cannot take must not turn the error trace
        // into an error of its own: the line goes out with the code alone.
        ZTSTD::CPointer<ZTERR::Error> pDropped(ZTERR_CONVERT_CAUGHT());
    }
    ZTSTDTRC::Trace(4, L"ZTCSPWD", L"WinAPI error, file:%hs, line:%u; error code: %u, message: %hs", __FILE__,
                    static_cast<unsigned>(nLine), static_cast<unsigned>(dwError), strText.c_str());
    SetLastError(dwError);
}
