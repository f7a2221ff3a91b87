/*
 * Formats wide text through _vsnwprintf taken from msvcrt.dll at run time, and stops the process
 * if it can't be found.
 */
#include "std/err/wformat.h"

#include <windows.h>

#include "std/base/fatal.h"

namespace ZTERR {

namespace {
using VsnwprintfFn = int(__cdecl*)(wchar_t*, size_t, const wchar_t*, va_list);

VsnwprintfFn LoadCrtFormatter() {
    HMODULE hCrt = GetModuleHandleW(L"msvcrt.dll");
    if (!hCrt)
        hCrt = LoadLibraryW(L"msvcrt.dll");
    return hCrt ? reinterpret_cast<VsnwprintfFn>(reinterpret_cast<void*>(GetProcAddress(hCrt, "_vsnwprintf")))
                : nullptr;
}
}  // namespace

int CrtVsnwprintf(wchar_t* pBuffer, size_t nCount, const wchar_t* szwFormat, va_list args) {
    // Looked up once, on the first call; later calls reuse the pointer.
    static const VsnwprintfFn pFormat = LoadCrtFormatter();
    if (!pFormat)
        ZTSTD_FatalStop();
    return pFormat(pBuffer, nCount, szwFormat, args);
}

}  // namespace ZTERR
