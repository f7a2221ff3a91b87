/*
 * Reads a suffix from the first line of a small text file and turns every failure into empty text.
 * ReadMarkerSuffixFile reads one block, Decode picks the encoding from the byte order mark, and
 * the line is then cut, trimmed and limited in length.
 */
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttextfuncs.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"

namespace {

// The marker holds one short line; more than this is never looked at.
constexpr DWORD kReadLimit = 4096;
// A longer line is cut, not refused: of 300 characters the first 255 remain.
constexpr size_t kMaxSuffixLength = 255;

std::wstring Decode(const std::string& strBytes) {
    if (strBytes.size() >= 2 && static_cast<unsigned char>(strBytes[0]) == 0xFF &&
        static_cast<unsigned char>(strBytes[1]) == 0xFE) {
        // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 characters.
        return std::wstring(reinterpret_cast<const wchar_t*>(strBytes.data() + 2), (strBytes.size() - 2) / 2);
    }
    UINT nCodePage = CP_ACP;
    size_t nStart = 0;
    // Text shorter than the mark just compares unequal, so no length check is needed.
    if (strBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        nCodePage = CP_UTF8;
        nStart = 3;
    }
    const char* p = strBytes.data() + nStart;
    const int nBytes = static_cast<int>(strBytes.size() - nStart);
    // MultiByteToWideChar treats a zero length as an error, so an empty file or a bare mark ends
    // here.
    if (nBytes == 0)
        return std::wstring();
    const int nWide = MultiByteToWideChar(nCodePage, 0, p, nBytes, nullptr, 0);
    std::wstring wstrText(static_cast<size_t>(nWide > 0 ? nWide : 0), L'\0');
    if (nWide > 0)
        MultiByteToWideChar(nCodePage, 0, p, nBytes, wstrText.data(), nWide);
    return wstrText;
}

}  // namespace

std::wstring ZTSTD::ReadMarkerSuffixFile(const std::wstring& wstrPath) {
    try {
        ZTSTD::UniqueFileHandle file(CreateFileW(wstrPath.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD dwError = GetLastError();
            // Absence is the ordinary case and leaves no trace; other errors are raised to the
            // handler below, which traces them.
            if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
                return std::wstring();
            ZTSTD_THROW_WIN32(dwError);
        }
        std::string strBytes(kReadLimit, '\0');
        DWORD dwRead = 0;
        if (!ReadFile(file.Get(), strBytes.data(), kReadLimit, &dwRead, nullptr))
            ZTSTD_THROW_LAST_ERROR();
        strBytes.resize(dwRead);

        std::wstring wstrLine = Decode(strBytes);
        const size_t nEnd = wstrLine.find(L'\n');
        if (nEnd != std::wstring::npos)
            wstrLine.resize(nEnd);
        // Also removes the carriage return left by the cut: "ab\r\n" is cut to "ab\r" and trimmed
        // to "ab".
        ZTSTD_TrimRight(wstrLine);
        if (wstrLine.size() > kMaxSuffixLength)
            wstrLine.resize(kMaxSuffixLength);
        return wstrLine;
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"STPREFIX", "ZTSTD::GetFileMarkerSuffix");
        return std::wstring();
    }
}
