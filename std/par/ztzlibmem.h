// zlib's memory for the container's streams, and its result check.
#pragma once

#include <zlib.h>

namespace ZTPAR {

// Items x size bytes from the general heap.
voidpf PlainZlibAlloc(voidpf pOpaque, uInt nItems, uInt nSize);
void PlainZlibFree(voidpf pOpaque, voidpf pBlock);

// The same with a header of two words before the block: the size combined
// with the guard word, then the size. Freeing zeroes the block first; a
// damaged header stops the process.
voidpf WipingZlibAlloc(voidpf pOpaque, uInt nItems, uInt nSize);
void WipingZlibFree(voidpf pOpaque, voidpf pBlock);

// Z_OK and Z_STREAM_END pass, Z_BUF_ERROR is traced, anything else is traced
// and raised as "ZTSTD" 1192.
void zlib_chk(int nResult, int nLine);

}  // namespace ZTPAR
