// The factories' way to the cluster's own semaphores, registered from the
// layer above (std/io/ztfilesem.h).
#pragma once

#include <string>

#include "std/io/ztfilesem.h"

namespace ZTSTD_IO {
// The network-share-compatible semaphore for a mirrored path of an
// active-active cluster node.
void CreateNfsCompatFileSemaphore(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
// The global semaphore over the lock storages, for the flag writers.
void CreateGlobalFileSemaphore(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
}  // namespace ZTSTD_IO
