/*
 * Wraps a Win32 critical section in a reference-counted object and supplies the scope guard for
 * it. The guard takes its own reference before entering, so the lock outlives the scope even if
 * other owners drop it. A null lock turns the guard into a no-op.
 */
#include "std/base/critsec.h"

#include <windows.h>

#include <new>

#include "std/base/fatal.h"
#include "std/err/errapi.h"

namespace ZTSTD {

class CriticalSectionImpl : public CriticalSection {
public:
    CriticalSectionImpl() { InitializeCriticalSection(&m_cs); }
    ~CriticalSectionImpl() override { DeleteCriticalSection(&m_cs); }
    CriticalSectionImpl(const CriticalSectionImpl&) = delete;
    CriticalSectionImpl& operator=(const CriticalSectionImpl&) = delete;

    void Enter() override { EnterCriticalSection(&m_cs); }
    void Leave() override { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

AutoCriticalSection::AutoCriticalSection(CriticalSection* pCS) {
    if (pCS) {
        pCS->AddRef();
        m_pCS.Attach(pCS);
        pCS->Enter();
    }
}

AutoCriticalSection::~AutoCriticalSection() {
    // Leave runs before the member m_pCS drops its reference, so the section is not deleted while
    // still entered.
    if (m_pCS)
        m_pCS->Leave();
}

}  // namespace ZTSTD

bool ZTSTD_CreateCriticalSection(ZTSTD::CriticalSection** ppCritSec) {
    if (!ppCritSec || *ppCritSec)
        ZTSTD_THROW_BAD_PARAM("ppCritSec");
    auto* pCS = new (std::nothrow) ZTSTD::RcClassImpl<ZTSTD::CriticalSectionImpl>();
    if (!pCS)
        ZTSTD_FatalStopFlushTrace();
    *ppCritSec = pCS;
    return true;
}
