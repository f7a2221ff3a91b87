/*
 * Produces the texts that frame a trace log. The header, closing and system lines are returned as
 * strings, while the environment goes straight to the given stream. Nothing is kept between calls:
 * time, directory, locale and variables are read afresh each time.
 */
#include "std/trc/traceblocks.h"

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <vector>

#include "std/base/zttime.h"
#include "std/trc/tracesensitive.h"
#include "std/base/ztosversion.h"

namespace ZTSTDTRC {

namespace {

std::wstring Format(const wchar_t* szwFormat, ...) {
    va_list args;
    va_start(args, szwFormat);
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and the original is left for the
    // real formatting.
    va_copy(copy, args);
    const int n = _vscwprintf(szwFormat, copy);
    va_end(copy);
    std::wstring wstr;
    if (n > 0) {
        // The measured length leaves out the terminator, hence one more element. A format that
        // fails or yields nothing gives an empty string.
        std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
        _vsnwprintf(buf.data(), buf.size(), szwFormat, args);
        wstr.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return wstr;
}

std::wstring CurrentDirectory() {
    std::vector<wchar_t> buf(MAX_PATH + 1);
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    // When the buffer is too small the call returns the size needed, terminator included;
    // otherwise it returns the length without it. If the directory grows again before the second
    // call, or a call fails, the result is empty.
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    }
    return n < buf.size() ? std::wstring(buf.data(), n) : std::wstring();
}

std::wstring WindowsVersionText() {
    std::wstring wstr = std::to_wstring(ZTSTD_GetOsMajorVersion()) + L"." + std::to_wstring(ZTSTD_GetOsMinorVersion());
    // A build number of 0 is left out, so the text is "10.0" rather than "10.0, 0".
    if (const uint16_t nBuild = ZTSTD_GetOsBuildNumber())
        wstr += L", " + std::to_wstring(nBuild);
    return wstr;
}

}  // namespace

std::wstring LocalTimeText() {
    SYSTEMTIME st;
    ZTSTD::GetLocalTimeMs(st);
    return Format(L"%02u.%02u.%04u %02u:%02u:%02u.%03u", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute,
                  st.wSecond, st.wMilliseconds);
}

std::wstring FormatHeaderLine() {
    const DWORD nPid = GetCurrentProcessId();
    return Format(L"================================= Trace Log File. Pid=%u (0x%X). Version - %ls. Started %ls. "
                  L"=================================",
                  nPid, nPid, kTraceVersion, LocalTimeText().c_str());
}

std::wstring FormatClosingLine() {
    const DWORD nPid = GetCurrentProcessId();
    return Format(L"================================= Trace Log File. Pid=%u (0x%X). Closed - %ls. "
                  L"=================================",
                  nPid, nPid, LocalTimeText().c_str());
}

std::wstring FormatSystemLine() {
    _tzset();
    const __time64_t now = _time64(nullptr);
    const struct tm* pLocal = _localtime64(&now);
    const bool bDst = pLocal && pLocal->tm_isdst > 0;
    // The run-time's offset is seconds west of UTC; daylight time counts as one hour.
    const long nWest = _timezone - (bDst ? 3600 : 0);
    // One hour east of UTC in daylight time, _timezone is -3600 and nWest becomes -7200, which
    // gives 2.0. The sign is turned while the value is still an integer, which has no negative
    // zero.
    const double dHours = static_cast<double>(-nWest) / 3600.0;  // east of UTC positive, never -0
    // A null locale only queries the current setting and changes nothing.
    const wchar_t* szwLocale = _wsetlocale(LC_ALL, nullptr);
    return Format(L"System: '%ls', Version: '%ls', Locale: '%ls', Timezone (%ls): %lf, CurrentDir:'%ls'\n\n",
                  L"Microsoft Windows NT", WindowsVersionText().c_str(), szwLocale ? szwLocale : L"",
                  bDst ? L"DST" : L"standard time", dHours, CurrentDirectory().c_str());
}

void WriteEnvironmentBlock(std::wostream& out) {
    out << L"Environment:\n";
    wchar_t* pBlock = GetEnvironmentStringsW();
    if (!pBlock)
        return;
    // The block is a run of terminated strings closed by an empty one, so each step skips one
    // string and its terminator.
    for (const wchar_t* p = pBlock; *p; p += wcslen(p) + 1) {
        const wchar_t* pEquals = wcschr(p, L'=');
        // Only the name, up to the first equals sign, decides about masking. A sensitive entry
        // keeps its name and shows "=*" in place of the value.
        if (pEquals && IsSensitiveEnvName(p, static_cast<size_t>(pEquals - p)))
            out.write(p, pEquals - p) << L"=*\n";
        else
            out << p << L'\n';
    }
    FreeEnvironmentStringsW(pBlock);
}

}  // namespace ZTSTDTRC
