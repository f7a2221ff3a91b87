// The process's lock storages: per lock file one set of lock objects, shared
// by every user of that file in the process and dropped with its last user.
// The framework's start creates them in active-active cluster or unit-test
// mode only (ZTSTD_InitLockStorages, std/hstd/ztlockstorages.h).
#pragma once

namespace ZTSTD {
// Creates both storages, deleting earlier ones, and registers the cluster's
// semaphores with the lock-file factories.
void CreateLockStorages();
// Takes both out and deletes them; the factories lose the cluster's semaphores.
void DestroyLockStorages();
}  // namespace ZTSTD
