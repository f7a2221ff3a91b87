#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"
#include "std/base/ztunique.h"
#include "std/memory/ztheap.h"
#include "std/par/gsoap/ztsoaphooks.h"
#include "stdsoap2.h"

namespace {

// A context (120 KB) and what one read of a container of a few hundred KB
// holds at once (the decoded base64 in the runtime's growing buffer and its
// copy) stay within what is committed at creation. Memory above it is given
// back to the system when freed, and each such read faulted it all in anew
// (a sixth of the time of reading a 300 KB compact XML document).
constexpr SIZE_T kCommittedAtStart = 1 << 20;

// Made before any SOAP context can exist and destroyed after the last one.
struct SoapHeap {
    SoapHeap() : hHeap(HeapCreate(0, kCommittedAtStart, 0)) {
        // Without the policy the heap still serves; nothing to report before the program runs.
        EnableHeapLfh(hHeap.Get());
    }
    ZTSTD::UniqueHeap hHeap;
};

SoapHeap g_soapHeap __attribute__((init_priority(ZTSTD_INIT_ORDER_SOAP_HEAP)));

using HeapSetInformationFn = BOOL(WINAPI*)(HANDLE, HEAP_INFORMATION_CLASS, PVOID, SIZE_T);

}  // namespace

bool EnableHeapLfh(HANDLE hHeap) {
    if (!hHeap)
        return false;
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC pProc = hKernel ? GetProcAddress(hKernel, "HeapSetInformation") : nullptr;
    if (!pProc)
        return false;
    auto pSet = reinterpret_cast<HeapSetInformationFn>(reinterpret_cast<void*>(pProc));
    ULONG nLowFragmentation = 2;
    if (!pSet(hHeap, HeapCompatibilityInformation, &nLowFragmentation, sizeof(nLowFragmentation)))
        return false;
    // Best effort: systems without the feature still run the heap.
    pSet(hHeap, HeapEnableTerminationOnCorruption, nullptr, 0);
    return true;
}

HANDLE ZTSOAP_GetHeap() {
    return g_soapHeap.hHeap.Get();
}

void* ZTSOAP_Malloc(size_t nSize) {
    HANDLE hHeap = ZTSOAP_GetHeap();
    return hHeap ? ZTSTD_HeapAllocRetrying(hHeap, nSize) : std::malloc(nSize);
}

void ZTSOAP_Free(void* pBlock) {
    if (!pBlock)
        return;
    HANDLE hHeap = ZTSOAP_GetHeap();
    if (!hHeap) {
        std::free(pBlock);
        return;
    }
    // A block the heap does not take back means the heap is broken.
    if (!HeapFree(hHeap, 0, pBlock))
        ZTSTD_FatalStop();
}
