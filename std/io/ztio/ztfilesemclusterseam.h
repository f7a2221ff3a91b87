// The cluster's own lock-file semaphores (the network-share-compatible one
// and the global lock of the lock storages), for active-active cluster nodes
// only. Not part of the tree yet: the seam raises "ZTSTD" 1194.
#pragma once

#include <string>

#include "std/io/ztfilesem.h"

namespace ZTSTD_IO {
void CreateClusterFileSemaphore(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem);
}
