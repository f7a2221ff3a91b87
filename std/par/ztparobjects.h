// Making the module's objects: every value and container is a pooled,
// counted wrapper around its class.
#pragma once

#include <new>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztvaluespool.h"

namespace ZTPAR {

[[noreturn]] void ThrowModuleNotStarted(const char* szFile, int nLine);
#define ZTPAR_THROW_NOT_STARTED() ZTPAR::ThrowModuleNotStarted(__FILE__, __LINE__)

// A new object of class T with its count at 1. Without a registered pool the
// module is stopped and the object could never be freed: that is refused.
template <class T>
T* NewPooledObject() {
    if (!ZTSTD_POOL2::ValuesPool<T>::GetRegistered())
        ZTPAR_THROW_NOT_STARTED();
    T* pObject = new (std::nothrow) ZTSTD_POOL2::PooledZTBaseImpl<T>();
    if (!pObject)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return pObject;
}

}  // namespace ZTPAR
