// Start and stop of the lock storages (std/io/ztlockstorage.h).
#pragma once

// In active-active cluster or unit-test mode: both storages, then the scoped
// lock folder with its missing parents. Otherwise nothing.
void ZTSTD_InitLockStorages();
// Deletes both storages.
void ZTSTD_DestroyLockStorages();
