// A lock-file semaphore on a path, as the lock tests and their children make it.
#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/io/ztfilesem.h"

namespace new_filesem {

inline ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> NewFileSem(const std::wstring& wstrPath) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    ZTSTD_CreateFileSemaphoreNoReadLock(wstrPath, &pSem);
    return pSem;
}

}  // namespace new_filesem
