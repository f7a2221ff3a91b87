// Lock-file semaphores: the sharing mode of the open handle does the
// exclusion and a waiting process retries the open until its time-out. Lock
// files below the mirror source folder are locked as their mirror in the
// node-local ".fslocks" folder.
#pragma once

#include <string>

#include "std/base/ztfilesemaphore.h"

namespace ZTSTD_IO {

struct MirrorPath {
    std::wstring wstrPath;
    bool bMirrored = false;
};

// On when unit-test mode, the cloud-storage test or the active-active cluster
// mode held before main; never changes.
bool IsFileSemMirroring();
// The folders the start-up's set-up chose: lock files below wstrSource
// (normalised) are mirrored under wstrDestination.
void SetFileSemMirrorDirs(const std::wstring& wstrSource, const std::wstring& wstrDestination);

// The file that stands for the lock file szwLckFile: itself, or below the
// mirror source its digest-named file in ".fslocks\<last two digits>" of the
// destination (the folder is created).
MirrorPath FileSemMirrorPath(const wchar_t* szwLckFile, bool bNeverMirror);

// MD5 of the UTF-8 form of a normalised path, as 32 upper-case hexadecimal
// digits: the name of a mirrored lock file and the key of the lock storages.
std::wstring LockPathDigest(const std::wstring& wstrNormalized);

// The cluster's own semaphores (the network-share-compatible one and the
// global one over the lock storages) sit in the environment layer above the
// file layer: the lock storages register their creators here when the
// framework starts, and the factories call them. Null clears them.
using FileSemCreator = void (*)(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
void SetClusterFileSemCreators(FileSemCreator pfnNfsCompat, FileSemCreator pfnGlobal);

}  // namespace ZTSTD_IO

// Factories. wsName must not be empty ("wsName"), *ppSem must be null
// ("ppSem") and receives the caller's reference.
// The general one: the network-share lock for mirrored paths on an
// active-active cluster node, else _Mirrored.
void ZTSTD_CreateFileSemaphoreNoReadLock(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
void ZTSTD_CreateFileSemaphoreNoReadLock_Mirrored(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
// Locks the file where it lies unless TQP_FORCE_MIRROR_NFS_LOCKS is on.
void ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror(const std::wstring& wsName,
                                                     ZTSTD::FileSemaphoreNoReadLock** ppSem);
// For the writers of configuration flag files.
void ZTSTD_CreateFileSemaphoreNoReadLock_Global(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
