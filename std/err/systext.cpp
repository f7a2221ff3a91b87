#include <windows.h>

#include <string>

#include "std/err/errcodes.h"
#include "std/err/errloc.h"

namespace {

// Frees a FormatMessageW buffer; keeps the thread's last error.
class LocalBuffer {
public:
    ~LocalBuffer() {
        if (m_p) {
            const DWORD dwSaved = GetLastError();
            LocalFree(m_p);
            SetLastError(dwSaved);
        }
    }
    wchar_t** Out() { return &m_p; }
    const wchar_t* Get() const { return m_p; }

private:
    wchar_t* m_p = nullptr;
};

}  // namespace

bool ZTSTD_GetSystemErrorText(DWORD dwCode, std::wstring& wstrText) {
    if ((dwCode >> 24) == 0xC0) {
        const DWORD dwWin32 = NtStatusToWin32Error(dwCode);
        if (dwWin32 != 0x80004005)
            dwCode = dwWin32;
    }
    if (static_cast<LONG>(dwCode) < 0 && (dwCode & 0x1FFF0000) == 0x00070000)
        dwCode &= 0xFFFF;

    LocalBuffer buffer;
    const DWORD nLength = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwCode,
        0, reinterpret_cast<wchar_t*>(buffer.Out()), 0, nullptr);
    if (nLength != 0 && buffer.Get() && *buffer.Get()) {
        wstrText.assign(buffer.Get(), nLength);
        if (wstrText.size() > 2 && wstrText.compare(wstrText.size() - 2, 2, L"\r\n") == 0)
            wstrText.resize(wstrText.size() - 2);
        return true;
    }

    ZTSTD_FormatInsertsV(wstrText, ZTSTD::LocalizeString(L"System error %1 occured"),
                         {std::to_wstring(static_cast<unsigned long>(dwCode))});
    return false;
}
