#include "std/time/zttickcount.h"

#include <windows.h>

#include <atomic>

#include "std/base/ztinitorder.h"

namespace ZTSTD {

TickCountOldWinImpl::TickCountOldWinImpl(Query32 pQuery) : m_pQuery(pQuery ? pQuery : ::GetTickCount) {
    ZTSTD_CreateCriticalSection(&m_pLock);
}

uint64_t TickCountOldWinImpl::GetTickCount64() {
    AutoCriticalSection guard(m_pLock);
    const uint32_t nValue = m_pQuery();
    if (nValue < m_nLast)
        ++m_nWraps;
    m_nLast = nValue;
    return (static_cast<uint64_t>(m_nWraps) << 32) | nValue;
}

uint32_t TickCountOldWinImpl::GetTickCount32() { return m_pQuery(); }

}  // namespace ZTSTD

namespace {

using Query64 = ZTSTD::TickCountNewWinImpl::Query64;

// Looked up, never imported: systems before Windows 6 have no 64-bit counter,
// and an import of it would keep the program from loading there.
Query64 SystemTickCount64() {
    static const Query64 s_pQuery = [] {
        HMODULE hKernel = GetModuleHandleW(L"kernel32");
        FARPROC pQuery = hKernel ? GetProcAddress(hKernel, "GetTickCount64") : nullptr;
        return reinterpret_cast<Query64>(reinterpret_cast<void*>(pQuery));
    }();
    return s_pQuery;
}

// Made by the first framework start and never freed: another thread may be
// inside it while the last stop runs, and it is a few bytes.
std::atomic<ZTSTD::TickCount*> g_pTickSource{nullptr};

struct PerfFrequency {
    int64_t m_nValue = Query();
    static int64_t Query() {
        LARGE_INTEGER li;
        return QueryPerformanceFrequency(&li) ? li.QuadPart : 0;
    }
};
const PerfFrequency g_perfFrequency __attribute__((init_priority(ZTSTD_INIT_ORDER_TIME_BASES)));

}  // namespace

void ZTSTD_CreateTickSource() {
    if (g_pTickSource.load())
        return;
    ZTSTD::TickCount* pNew = nullptr;
    if (const Query64 pQuery = SystemTickCount64())
        pNew = new ZTSTD::TickCountNewWinImpl(pQuery);
    else
        pNew = new ZTSTD::TickCountOldWinImpl();
    ZTSTD::TickCount* pNone = nullptr;
    if (!g_pTickSource.compare_exchange_strong(pNone, pNew))
        delete pNew;  // another start was first; nobody saw this one
}

void ZTSTD_DestroyTickSource() {
    // The source stays (see g_pTickSource): a caller that has just loaded it
    // must still find it there.
}

uint64_t ZTSTD_GetTickCount64() {
    if (ZTSTD::TickCount* p = g_pTickSource.load())
        return p->GetTickCount64();
    if (const Query64 pQuery = SystemTickCount64())
        return pQuery();
    return ::GetTickCount();
}

uint32_t ZTSTD_GetTickCount32() {
    if (ZTSTD::TickCount* p = g_pTickSource.load())
        return p->GetTickCount32();
    return ::GetTickCount();
}

int64_t ZTSTD_GetPerfFrequency() { return g_perfFrequency.m_nValue; }
