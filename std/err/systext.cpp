/*
 * Turns a Win32, HRESULT or NTSTATUS code into text; wstrText is filled either way, and false
 * means a generic line with the number was used.
 */
#include <windows.h>

#include <string>

#include "std/base/ztunique.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"

bool ZTSTD_GetSystemErrorText(DWORD dwCode, std::wstring& wstrText) {
    if ((dwCode >> 24) == 0xC0) {
        const DWORD dwWin32 = NtStatusToWin32Error(dwCode);
        if (dwWin32 != 0x80004005)
            dwCode = dwWin32;
    }
    // Unwraps a Win32 error carried in an HRESULT: 0x80070005 becomes 5.
    if (static_cast<LONG>(dwCode) < 0 && (dwCode & 0x1FFF0000) == 0x00070000)
        dwCode &= 0xFFFF;

    ZTSTD::UniqueLocal buffer;
    // With ALLOCATE_BUFFER the system writes a pointer into buffer, which frees it later; inserts
    // stay unexpanded because there are no arguments.
    const DWORD nLength = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwCode,
        0, reinterpret_cast<wchar_t*>(buffer.Out()), 0, nullptr);
    const wchar_t* szwBuffer = static_cast<const wchar_t*>(buffer.Get());
    if (nLength != 0 && szwBuffer && *szwBuffer) {
        wstrText.assign(szwBuffer, nLength);
        if (wstrText.size() > 2 && wstrText.compare(wstrText.size() - 2, 2, L"\r\n") == 0)
            wstrText.resize(wstrText.size() - 2);
        return true;
    }

    ZTSTD_FormatInsertsV(wstrText, ZTSTD::LocalizeString(L"System error %1 occured"),
                         {std::to_wstring(static_cast<unsigned long>(dwCode))});
    return false;
}
