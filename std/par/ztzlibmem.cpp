/*
 * Supplies zlib with two pairs of memory callbacks, plain and wiping, and turns its result codes
 * into traces or exceptions. A block must be freed by the partner of the function that allocated
 * it, because only the wiping pair puts a header before the block.
 */
#include "std/par/ztzlibmem.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztguardbuf.h"
#include "std/trc/trace.h"

namespace ZTPAR {

namespace {

constexpr size_t kHeaderBytes = 2 * sizeof(uint32_t);

// A product that does not fit asks for the largest size, which fails.
size_t BlockBytes(uInt nItems, uInt nSize, size_t nExtra) {
    // Computed in 64 bits: with a 32-bit size_t, 65536 x 65536 would wrap to 0, but here gives
    // SIZE_MAX.
    const uint64_t n = static_cast<uint64_t>(nItems) * nSize + nExtra;
    return n > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(n);
}

}  // namespace

voidpf PlainZlibAlloc(voidpf, uInt nItems, uInt nSize) { return std::malloc(BlockBytes(nItems, nSize, 0)); }

void PlainZlibFree(voidpf, voidpf pBlock) { std::free(pBlock); }

voidpf WipingZlibAlloc(voidpf, uInt nItems, uInt nSize) {
    const size_t nBytes = BlockBytes(nItems, nSize, 0);
    // The header stores the size in 32 bits, so block and header together must stay within that
    // range.
    if (nBytes > UINT32_MAX - kHeaderBytes)
        return nullptr;  // as a request for the largest size would
    auto* pHeader = static_cast<uint32_t*>(std::malloc(nBytes + kHeaderBytes));
    if (!pHeader)
        return nullptr;
    pHeader[0] = static_cast<uint32_t>(nBytes) ^ ZTSTD::kBufferGuard;
    pHeader[1] = static_cast<uint32_t>(nBytes);
    return pHeader + 2;
}

void WipingZlibFree(voidpf, voidpf pBlock) {
    if (!pBlock)
        return;
    uint32_t* pHeader = static_cast<uint32_t*>(pBlock) - 2;
    // Not our header: the heap around this block cannot be trusted.
    if (pHeader[0] != (pHeader[1] ^ ZTSTD::kBufferGuard))
        ZTSTD_FatalStopFlushTrace();
    // The size comes from the header, since zlib passes none when freeing.
    SecureZeroMemory(pBlock, pHeader[1]);
    std::free(pHeader);
}

// Returns normally on Z_BUF_ERROR, so the caller has to notice missing progress itself.
void zlib_chk(int nResult, int nLine) {
    if (nResult == Z_OK || nResult == Z_STREAM_END)
        return;
    if (nResult == Z_BUF_ERROR) {
        ZTSTDTRC::Trace(5, L"ZTPAR", L"%hs: Z_BUF_ERROR, %hs@%d", "ZTPAR::zlib_chk", __FILE__, nLine);
        return;
    }
    ZTSTDTRC::Trace(1, L"ZTPAR", L"zlib error %d\n", nResult);
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::CorruptData, __FILE__, nLine, nullptr);
}

}  // namespace ZTPAR
