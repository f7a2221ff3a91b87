// Fails one chosen allocation of the runtime's private heap: this program's
// import of HeapAlloc is pointed at a counting stand-in while the object
// lives. Only blocks of the private heap are counted.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "std/par/gsoap/ztsoaphooks.h"
#include "support/soap_heap.h"

namespace soaptest {

class HeapFault {
public:
    using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);

    // nFailAt: the 0-based number of the private-heap allocation that fails.
    explicit HeapFault(long nFailAt) {
        s_nCountdown = nFailAt;
        s_hTarget = ZTSOAP_GetHeap();
        m_ppSlot = FindImportSlot("kernel32.dll", "HeapAlloc");
        if (!m_ppSlot)
            return;
        s_pReal = reinterpret_cast<HeapAllocFn>(*m_ppSlot);
        Patch(reinterpret_cast<void*>(&Counting));
    }
    ~HeapFault() {
        if (m_ppSlot)
            Patch(reinterpret_cast<void*>(s_pReal));
    }
    HeapFault(const HeapFault&) = delete;
    HeapFault& operator=(const HeapFault&) = delete;

    bool Installed() const { return m_ppSlot != nullptr; }
    // True once the chosen allocation was failed.
    static bool Fired() { return s_nCountdown < 0; }

private:
    static LPVOID WINAPI Counting(HANDLE hHeap, DWORD dwFlags, SIZE_T nSize) {
        if (hHeap == s_hTarget && s_nCountdown >= 0 && s_nCountdown-- == 0)
            return nullptr;
        return s_pReal(hHeap, dwFlags, nSize);
    }

    static void** FindImportSlot(const char* szDll, const char* szFunction) {
        auto* pBase = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pBase);
        auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* pImport = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress);
             pImport->Name; ++pImport) {
            if (_stricmp(reinterpret_cast<const char*>(pBase + pImport->Name), szDll) != 0)
                continue;
            auto* pNames = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
            auto* pSlots = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
            for (; pNames->u1.AddressOfData; ++pNames, ++pSlots) {
                if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal))
                    continue;
                auto* pName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pNames->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(pName->Name), szFunction) == 0)
                    return reinterpret_cast<void**>(&pSlots->u1.Function);
            }
        }
        return nullptr;
    }

    void Patch(void* pTarget) {
        DWORD dwOld = 0;
        VirtualProtect(m_ppSlot, sizeof(void*), PAGE_READWRITE, &dwOld);
        *m_ppSlot = pTarget;
        VirtualProtect(m_ppSlot, sizeof(void*), dwOld, &dwOld);
    }

    void** m_ppSlot = nullptr;
    static inline HeapAllocFn s_pReal = nullptr;
    static inline HANDLE s_hTarget = nullptr;
    static inline volatile long s_nCountdown = -1;
};

// Runs the call with the k-th private-heap allocation failed, for k = 0, 1,
// ... until a run meets no failed allocation. The call gives 0 for the
// expected result, -2 for other data and any other number for a failure it
// reported. Each run must report its failure or give the expected result and
// leave the heap as it found it; some run must report a failure.
template <class F>
void FailEachAllocationInTurn(F&& run) {
    ASSERT_EQ(0, run());
    const size_t nBusy = soap_heap::BusyBlocks();
    int nFailures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE(k);
        int nResult = 0;
        bool bFired = false;
        {
            HeapFault fault(k);
            ASSERT_TRUE(fault.Installed());
            nResult = run();
            bFired = HeapFault::Fired();
        }
        EXPECT_EQ(nBusy, soap_heap::BusyBlocks());
        if (!bFired) {
            EXPECT_EQ(0, nResult);
            break;
        }
        EXPECT_NE(-2, nResult);
        nFailures += nResult != 0;
        ASSERT_LT(k, 10000);
    }
    EXPECT_GT(nFailures, 0);
}

}  // namespace soaptest
