/*
 * Raises the standard errors: bad parameter, initialisation in progress, Windows error codes and
 * errno values. Each function completes its error before ZTERR::Throw sends it off, so none of
 * them returns normally. A system code becomes a matching standard code where that is asked for
 * and exists; otherwise it becomes a SystemError carrying the number and the system's text. The
 * functions for the last error all end in ZTSTD_ThrowAlwaysLastErrorCode.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errcreate.h"

namespace {
// Errno failures come from the text file reader; its source is named here.
constexpr char kTextReaderSource[] = "textfilelinereader.cpp";

// The errors sit below the text conversions, so they convert for themselves.
std::wstring WideFromAnsiText(const char* szText) {
    // Length -1 counts the terminator as well, so 1 means an empty text and 0 a failure; both give
    // an empty string.
    const int nChars = MultiByteToWideChar(CP_ACP, 0, szText, -1, nullptr, 0);
    if (nChars <= 1)
        return std::wstring();
    std::wstring wstr(static_cast<size_t>(nChars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, szText, -1, wstr.data(), nChars);
    // Drops the terminator: "ab" needs 3 characters and ends up with length 2.
    wstr.resize(wcslen(wstr.c_str()));
    return wstr;
}

// With a null szwText the registered text for nCode is the format, so its placeholders must agree
// in number and type with the arguments passed here.
ZTERR::Error* CreateStd(int nCode, const char* szFile, int nLine, const wchar_t* szwText, ...) {
    va_list args;
    va_start(args, szwText);
    ZTERR::Error* pError = ZTERR::CreateErrorV(nullptr, L"ZTSTD", nCode, szFile, nLine, szwText, args);
    va_end(args);
    return pError;
}
}  // namespace

void ZTSTD_ThrowBadParameter(const char* szFile, int nLine, const char* szName) {
    ZTERR::Throw(CreateStd(ZTSTD_ERR::BadParameter, szFile, nLine, nullptr, szName ? szName : ""));
}

void ZTSTD_ThrowInitInProgress(const char* szFile, int nLine) {
    ZTERR::LocParams loc;
    loc.nId = 9;
    loc.szwModule = L"ZTSTD";
    ZTERR::Error* pError = nullptr;
    ZTERR_CreateErrorLoc(&loc, &pError, L"ZTSTD", ZTSTD_ERR::Unavailable, szFile, nLine, nullptr);
    // Used without a null test, since creation gives the pre-made error or aborts rather than
    // return null.
    pError->SetErrorSubcode(1);
    ZTERR::Throw(pError);
}

// The inner try replaces a failed allocation by the out-of-memory error. The outer one sees the
// error of every path, traces it and may add a localisation before it goes on.
void ZTSTD_ThrowAlwaysLastErrorCode(DWORD dwCode, const char* szFile, int nLine, bool bMapToStdCode) {
    try {
        try {
            std::wstring wstrText;
            const bool bHasText = ZTSTD_GetSystemErrorText(dwCode, wstrText);
            const int nStdCode = bMapToStdCode ? Win32ErrorToStdCode(dwCode) : ZTSTD_ERR::SystemError;
            // Taken verbatim, as a percent sign in the system text must not be read as a
            // placeholder.
            if (nStdCode != ZTSTD_ERR::SystemError)
                ZTERR::Throw(ZTERR::CreateErrorVerbatim(L"ZTSTD", nStdCode, szFile, nLine, wstrText.c_str()));
            // The registered text is formatted with both arguments, so "?" stands in when the
            // system has no text.
            ZTERR::Error* pError = CreateStd(ZTSTD_ERR::SystemError, szFile, nLine, nullptr,
                                             static_cast<unsigned>(dwCode), bHasText ? wstrText.c_str() : L"?");
            // Lets a catch site read the original Windows code without parsing the message.
            pError->SetErrorSubcode(static_cast<int>(dwCode));
            ZTERR::Throw(pError);
        } catch (const std::bad_alloc&) {
            // No room for the system text: the pre-made error, as creation gives it.
            ZTERR::Throw(ZTERR::OutOfMemoryInstead());
        }
    } catch (ZTERR::Error* pError) {
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTERR", "ZTSTD_ThrowAlwaysLastErrorCode");
        // Localisation is added only where there is none, because a new record would hide the
        // existing one.
        if (pError && pError->GetId() == ZTSTD_ERR::AccessDenied && !ZTERR_IsErrorLocalized(pError))
            ZTERR_SetErrorLoc(pError, 18, L"ZTSTD");
        // Throws the same pointer on, and its reference with it.
        throw;
    }
}

void ZTSTD_ThrowLastErrorCode(DWORD dwCode, const char* szFile, int nLine, bool bMapToStdCode) {
    ZTSTD_ThrowAlwaysLastErrorCode(dwCode, szFile, nLine, bMapToStdCode);
}

void ZTSTD_ThrowLastErrorI(const char* szFile, int nLine, bool bMapToStdCode) {
    // GetLastError is read before any other call here could change the thread's value.
    ZTSTD_ThrowAlwaysLastErrorCode(GetLastError(), szFile, nLine, bMapToStdCode);
}

// Reports the plain system error, without mapping to a standard code.
void ZTSTD_ThrowLastError(const char* szFile, int nLine) {
    ZTSTD_ThrowAlwaysLastErrorCode(GetLastError(), szFile, nLine, false);
}

void ZTSTD_ThrowErrnoError(int nErrno, int nLine) {
    // The calls below may change errno. It is put back just before the throw, so the catch site
    // finds the value from entry.
    const int nSavedErrno = errno;
    const int nStdCode = Win32ErrorToStdCode(static_cast<DWORD>(nErrno));
    ZTERR::Error* pError = nullptr;
    if (nStdCode != ZTSTD_ERR::SystemError) {
        pError = CreateStd(nStdCode, kTextReaderSource, nLine, nullptr);
    } else {
        const char* szText = std::strerror(nErrno);
        std::wstring wstrText;
        if (szText && *szText)
            wstrText = WideFromAnsiText(szText);
        // Keeps the message from having an empty place when there is no text or it cannot be
        // converted.
        if (wstrText.empty())
            wstrText = L"errno";
        pError = CreateStd(ZTSTD_ERR::SystemError, kTextReaderSource, nLine, nullptr,
                           static_cast<unsigned>(nErrno), wstrText.c_str());
    }
    errno = nSavedErrno;
    ZTERR::Throw(pError);
}
