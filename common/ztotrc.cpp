#include "common/ztinitmain.h"

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/globallocks.h"

#include <utility>

namespace {
// Both guarded by the initialisation lock.
long g_nOtrcUsers = 0;
ZTSTD::CPointer<ZTSTD::CriticalSection> g_pOtrcLock;
}  // namespace

void ZTSTD_OTRC_Initialize() {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pInitLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection lock(pInitLock);
    if (g_nOtrcUsers++ == 0) {
        ZTSTD::CPointer<ZTSTD::CriticalSection> pNew;
        ZTSTD_CreateCriticalSection(&pNew);
        g_pOtrcLock = std::move(pNew);
    }
}

void ZTSTD_OTRC_Deinitialize() {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pInitLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection lock(pInitLock);
    if (g_nOtrcUsers <= 0)
        return;
    if (--g_nOtrcUsers == 0)
        g_pOtrcLock.Release();
}

long ZTSTD_OTRC_GetInitCount() {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pInitLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection lock(pInitLock);
    return g_nOtrcUsers;
}
