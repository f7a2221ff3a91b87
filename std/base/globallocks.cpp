/*
 * Hands out three process-wide critical sections, each held in a static and shared by its callers.
 * The initialisation lock is built during static initialisation at a fixed priority, the other two
 * on the first call of their getter. Each getter checks the out parameter, then adds a reference
 * for the caller to release.
 */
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

// The caller has checked ppCS.
void HandOut(ZTSTD::CriticalSection* pCS, ZTSTD::CriticalSection** ppCS) {
    if (!pCS)
        ZTSTD_FatalStop();
    pCS->AddRef();
    *ppCS = pCS;
}

}  // namespace

void ZTSTD_GetInitLock(ZTSTD::CriticalSection** ppCS) {
    ZTSTD_CHECK_OUT_PARAM(ppCS);
    HandOut(g_initLock.m_pCS, ppCS);
}

void ZTSTD_GetGlobalCS1(ZTSTD::CriticalSection** ppCS) {
    // C++ lets one thread build a local static while others wait, so concurrent first calls get
    // the same lock.
    static ZTSTD::CPointer<ZTSTD::CriticalSection> s_pCS(CreateLock());
    ZTSTD_CHECK_OUT_PARAM(ppCS);
    HandOut(s_pCS, ppCS);
}

void ZTSTD_GetGlobalCS2(ZTSTD::CriticalSection** ppCS) {
    static ZTSTD::CPointer<ZTSTD::CriticalSection> s_pCS(CreateLock());
    ZTSTD_CHECK_OUT_PARAM(ppCS);
    HandOut(s_pCS, ppCS);
}
