// The shared framework heap: one private Windows heap per process, found by
// every framework copy in the process through a named 12-byte mapping.
#pragma once

#include <windows.h>

#include <cstddef>

// Start-up step: opens the mutex and mapping, creates the heap for the first
// user and counts this copy as a user. A failure stops the process.
void ZTSTD_StartSharedHeap();
// Shut-down step: the last user walks and destroys the heap; the handles of
// this copy are closed either way. A failure to close stops the process.
void ZTSTD_StopSharedHeap();

// Null when the heap is not up (before the start, after the last stop).
HANDLE ZTSTD_GetSharedHeap();

// A block of the shared heap; null when there is no heap or no room (the
// run-time library's new-handler is asked for room first).
void* ZTSTD_HeapAlloc(size_t nSize);
// A block of the given heap. When the heap has no room the run-time
// library's new-handler is asked for some and the allocation is tried again,
// for as long as the handler reports success; null when it gives up or for a
// null heap.
void* ZTSTD_HeapAllocRetrying(HANDLE hHeap, size_t nSize);

// Gives a block back; nothing for null. Once the heap is gone its blocks went
// with it, so nothing is touched. A failed HeapFree stops the process.
void ZTSTD_HeapFree(void* pBlock);
