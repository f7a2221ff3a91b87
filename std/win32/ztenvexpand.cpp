#include "std/win32/ztenvexpand.h"

#include <windows.h>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztguardbuf.h"
#include "std/trc/trace.h"

namespace
{
    constexpr DWORD kFirstOffer = 1040;
}

std::wstring ZTSTD::ExpandEnvStrings(const wchar_t* szwX)
{
    if (!szwX)
        ZTSTD_THROW_BAD_PARAM("szwX");
    if (!*szwX)
        return std::wstring();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs '%ls'", "ZTSTD::ExpandEnvStrings", szwX);

    // The expansion feeds data roots and paths: a longer result is expanded
    // again with the room the system asks for, never cut.
    DWORD nOffer = kFirstOffer;
    for (;;)
    {
        ZTSTD::WideBuffer buffer;
        if (!buffer.Allocate(static_cast<size_t>(nOffer) + 1))
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
        ZeroMemory(buffer.Get(), (static_cast<size_t>(nOffer) + 1) * sizeof(wchar_t));
        const DWORD nNeeded = ExpandEnvironmentStringsW(szwX, buffer.Get(), nOffer);
        if (nNeeded == 0)
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
        if (nNeeded <= nOffer)
            return std::wstring(buffer.Get());
        // The environment may grow between the calls; ask again with the new size.
        nOffer = nNeeded;
    }
}
