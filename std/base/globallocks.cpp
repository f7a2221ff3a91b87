#include "std/base/globallocks.h"

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"
#include "std/base/ztraise.h"

namespace {

ZTSTD::CriticalSection* CreateLock() {
    ZTSTD::CriticalSection* pCS = nullptr;
    ZTSTD_CreateCriticalSection(&pCS);
    return pCS;
}

// The initialisation lock exists before any other static initialiser of
// the framework may ask for it.
struct InitLockHolder {
    ZTSTD::CPointer<ZTSTD::CriticalSection> m_pCS{CreateLock()};
};
InitLockHolder g_initLock __attribute__((init_priority(ZTSTD_INIT_ORDER_INIT_LOCK)));

void HandOut(ZTSTD::CriticalSection* pCS, ZTSTD::CriticalSection** ppCS, const char* szFile, int nLine) {
    if (!ppCS || *ppCS)
        ZTSTD_ThrowBadParameter(szFile, nLine, "ppCS");
    if (!pCS)
        ZTSTD_FatalStop();
    pCS->AddRef();
    *ppCS = pCS;
}

}  // namespace

void ZTSTD_GetInitLock(ZTSTD::CriticalSection** ppCS) { HandOut(g_initLock.m_pCS, ppCS, __FILE__, __LINE__); }

void ZTSTD_GetGlobalCS1(ZTSTD::CriticalSection** ppCS) {
    static ZTSTD::CPointer<ZTSTD::CriticalSection> s_pCS(CreateLock());
    HandOut(s_pCS, ppCS, __FILE__, __LINE__);
}

void ZTSTD_GetGlobalCS2(ZTSTD::CriticalSection** ppCS) {
    static ZTSTD::CPointer<ZTSTD::CriticalSection> s_pCS(CreateLock());
    HandOut(s_pCS, ppCS, __FILE__, __LINE__);
}
