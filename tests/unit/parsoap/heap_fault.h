// Fails one chosen allocation of the runtime's private heap: this program's
// import of HeapAlloc is pointed at a counting stand-in while the object
// lives. Only blocks of the private heap are counted.
#pragma once

#include <windows.h>

#include <cstring>

#include "std/par/gsoap/ztsoaphooks.h"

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

}  // namespace soaptest
