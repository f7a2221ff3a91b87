// The text forms of the file storage: integers read in two tries, and the
// UTF-8 forms of the text written and read.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "std/conf/ztflagstorages.h"
#include "std/conv/ztnumconv.h"
#include "std/err/errapi.h"

namespace {

// The unsigned reading first, so that "0xFFFFFFFF" is -1 as the writer of
// the unsigned form meant it; a negative text gives its two's complement
// there. A value at the type's bound counts only without a range error.
template <class TUnsigned, class TSigned, class FUnsigned, class FSigned>
bool ParseTwoTries(const wchar_t* szwText, TSigned& nValue, FUnsigned parseUnsigned, FSigned parseSigned) {
    if (!szwText || !*szwText)
        return false;
    wchar_t* pEnd = nullptr;
    errno = 0;
    const TUnsigned nUnsigned = parseUnsigned(szwText, &pEnd, 0);
    if (pEnd != szwText && !*pEnd &&
        ((nUnsigned != 0 && nUnsigned != static_cast<TUnsigned>(-1)) || errno != ERANGE)) {
        nValue = static_cast<TSigned>(nUnsigned);
        return true;
    }
    return parseSigned(szwText, nValue);
}

}  // namespace

bool ZTSTD::ConfFlags::ParseFileFlagInteger(const wchar_t* szwText, long& nValue) {
    return ParseTwoTries<unsigned long>(szwText, nValue, &std::wcstoul,
                                        [](const wchar_t* szw, long& n) { return ZTSTD_StrToLong(szw, n); });
}

bool ZTSTD::ConfFlags::ParseFileFlagInteger(const wchar_t* szwText, __int64& nValue) {
    return ParseTwoTries<unsigned long long>(
        szwText, nValue, &std::wcstoull, [](const wchar_t* szw, __int64& n) {
            wchar_t* pEnd = nullptr;
            errno = 0;
            const long long nSigned = std::wcstoll(szw, &pEnd, 0);
            if (pEnd == szw || *pEnd)
                return false;
            if ((nSigned == LLONG_MAX || nSigned == LLONG_MIN) && errno == ERANGE)
                return false;
            n = nSigned;
            return true;
        });
}

std::string ZTSTD::ConfFlags::Utf8OfText(const std::wstring& wstrText) {
    if (wstrText.empty())
        return std::string();
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), nullptr,
                                           0, nullptr, nullptr);
    if (nBytes <= 0)
        ZTSTD_THROW_LAST_ERROR();
    std::string strText(static_cast<size_t>(nBytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), strText.data(), nBytes,
                            nullptr, nullptr) != nBytes)
        ZTSTD_THROW_LAST_ERROR();
    return strText;
}

std::wstring ZTSTD::ConfFlags::TextOfUtf8(const char* pBytes, size_t nBytes) {
    // Up to the first zero byte; invalid sequences become U+FFFD and a
    // byte-order mark stays as U+FEFF: the flag's text as it lies.
    const void* pZero = std::memchr(pBytes, 0, nBytes);
    if (pZero)
        nBytes = static_cast<size_t>(static_cast<const char*>(pZero) - pBytes);
    if (nBytes == 0)
        return std::wstring();
    const int nChars = MultiByteToWideChar(CP_UTF8, 0, pBytes, static_cast<int>(nBytes), nullptr, 0);
    if (nChars <= 0)
        ZTSTD_THROW_LAST_ERROR();
    std::wstring wstrText(static_cast<size_t>(nChars), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, pBytes, static_cast<int>(nBytes), wstrText.data(), nChars) != nChars)
        ZTSTD_THROW_LAST_ERROR();
    return wstrText;
}
