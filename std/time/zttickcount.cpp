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
    ZTSTD::TickCount* pNew = nullptr;
    HMODULE hKernel = GetModuleHandleW(L"kernel32");
    FARPROC pQuery = hKernel ? GetProcAddress(hKernel, "GetTickCount64") : nullptr;
    if (pQuery)
        pNew = new ZTSTD::TickCountNewWinImpl(reinterpret_cast<ZTSTD::TickCountNewWinImpl::Query64>(reinterpret_cast<void*>(pQuery)));
    else
        pNew = new ZTSTD::TickCountOldWinImpl();
    delete g_pTickSource.exchange(pNew);
}

void ZTSTD_DestroyTickSource() { delete g_pTickSource.exchange(nullptr); }

uint64_t ZTSTD_GetTickCount64() {
    if (ZTSTD::TickCount* p = g_pTickSource.load())
        return p->GetTickCount64();
    return ::GetTickCount64();
}

uint32_t ZTSTD_GetTickCount32() {
    if (ZTSTD::TickCount* p = g_pTickSource.load())
        return p->GetTickCount32();
    return ::GetTickCount();
}

int64_t ZTSTD_GetPerfFrequency() { return g_perfFrequency.m_nValue; }
