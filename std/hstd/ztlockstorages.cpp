/*
 * Creates the lock storages and the scoped lock directory only in cluster or unit-test mode; the
 * destroy call runs in any mode.
 */
#include "std/hstd/ztlockstorages.h"

#include "std/base/ztmodes.h"
#include "std/hstd/ztk8snodeid.h"
#include "std/io/ztfsops.h"
#include "std/io/ztlockstorage.h"

void ZTSTD_InitLockStorages() {
    if (!ZTSTD_IsAaCluster() && !ZTSTD_IsUnitTestMode())
        return;
    ZTSTD::CreateLockStorages();
    ZTSTD_CreatePath3(ZTK8S::GetScopedLockPathI().c_str(), true);
}

void ZTSTD_DestroyLockStorages() { ZTSTD::DestroyLockStorages(); }
