/*
 * Creates one critical section when the first user starts and releases it when the last one stops;
 * the count and the pointer change only under the initialisation lock.
 */
#include "common/ztinitmain.h"

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/base/ztcountedstart.h"

#include <utility>

namespace {
// Both guarded by the initialisation lock.
volatile LONG g_nOtrcUsers = 0;
ZTSTD::CPointer<ZTSTD::CriticalSection> g_pOtrcLock;
}  // namespace

void ZTSTD_OTRC_Initialize() {
    ZTSTD::CountedStart(g_nOtrcUsers, [] {
        // The creator needs an empty pointer, so a fresh local receives the section and hands its
        // single reference to the global.
        ZTSTD::CPointer<ZTSTD::CriticalSection> pNew;
        ZTSTD_CreateCriticalSection(&pNew);
        g_pOtrcLock = std::move(pNew);
    });
}

void ZTSTD_OTRC_Deinitialize() {
    ZTSTD::CountedStop(g_nOtrcUsers, [] { g_pOtrcLock.Release(); });
}

long ZTSTD_OTRC_GetInitCount() {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pInitLock = ZTSTD::InitLock();
    ZTSTD::AutoCriticalSection lock(pInitLock);
    return g_nOtrcUsers;
}
