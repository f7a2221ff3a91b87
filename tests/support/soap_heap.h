// Blocks in use on the SOAP runtime's private heap, to catch what a parse leaves behind.
#pragma once

#include <windows.h>

#include <cstddef>

#include "std/par/gsoap/ztsoaphooks.h"

namespace soap_heap {

inline size_t BusyBlocks() {
    HANDLE hHeap = ZTSOAP_GetHeap();
    size_t n = 0;
    if (!hHeap || !HeapLock(hHeap))
        return n;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(hHeap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            ++n;
    HeapUnlock(hHeap);
    return n;
}

}  // namespace soap_heap
