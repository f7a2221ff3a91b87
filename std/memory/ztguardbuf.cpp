/*
 * Allocates arrays with a guard value right behind the last element and checks it when they are
 * freed, so a write past the end stops the process. Allocation and free must be given the same
 * count and element size, because the guard's place is computed from them. A separate function
 * turns an index into a WideBuffer element pointer after a bounds check.
 */
#include "std/memory/ztguardbuf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "std/base/fatal.h"
#include "std/err/errapi.h"

namespace
{
    // The count is kept in 32 bits, so larger counts are refused as well.
    bool TotalSize(size_t nCount, size_t nElemSize, size_t& nTotal)
    {
        const size_t nGuard = sizeof(ZTSTD::kBufferGuard);
        if (nCount > UINT32_MAX)
            return false;
        // Dividing keeps the test itself from overflowing; an element size of 0 would divide by
        // zero and skips it.
        if (nElemSize != 0 && nCount > (SIZE_MAX - nGuard) / nElemSize)
            return false;
        nTotal = nCount * nElemSize + nGuard;
        return true;
    }
}

void* ZTSTD::GuardedBufferAllocate(size_t nCount, size_t nElemSize)
{
    size_t nTotal = 0;
    if (!TotalSize(nCount, nElemSize, nTotal))
        ZTERR_THROW(L"ZTSTD", 1183, nullptr);
    unsigned char* p = static_cast<unsigned char*>(std::malloc(nTotal));
    if (!p)
        return nullptr;
    // Copied bytewise because the place may be unaligned: 5 elements of 1 byte put the guard at
    // offset 5.
    std::memcpy(p + nCount * nElemSize, &kBufferGuard, sizeof(kBufferGuard));
    return p;
}

void ZTSTD::GuardedBufferFree(void* pData, size_t nCount, size_t nElemSize) noexcept
{
    if (!pData)
        return;
    uint32_t dwGuard = 0;
    std::memcpy(&dwGuard, static_cast<unsigned char*>(pData) + nCount * nElemSize, sizeof(dwGuard));
    if (dwGuard != kBufferGuard)
        ZTSTD_FatalStop();
    std::free(pData);
}

wchar_t* ZTSTD_CheckBufferIndex(ZTSTD::WideBuffer& buffer, size_t nIndex)
{
    if (nIndex >= buffer.GetCount())
        ZTSTD_THROW_BAD_PARAM("nIndex");
    return buffer.Get() + nIndex;
}
