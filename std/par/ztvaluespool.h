// Per-class pools of the values factory and the counting wrapper of every
// value and container it makes. The pools keep no objects: Put destroys.
#pragma once

#include <windows.h>

#include <atomic>
#include <new>

#include "std/base/ztbase.h"
#include "std/base/ztnoncopyable.h"

namespace ZTSTD_POOL2 {

template <class T>
class ValuesPool : ZTSTD::NonCopyable {
public:
    ValuesPool() { s_pRegistered.store(this); }
    virtual ~ValuesPool() {
        ValuesPool* pSelf = this;
        s_pRegistered.compare_exchange_strong(pSelf, nullptr);
    }

    virtual void Put(T* pObject) { delete pObject; }

    // The pool of the living factory, or null once it is gone. Read without a
    // lock by every final release: the module stops only when no other thread
    // still uses values.
    static ValuesPool* GetRegistered() { return s_pRegistered.load(std::memory_order_acquire); }

private:
    static inline std::atomic<ValuesPool*> s_pRegistered{nullptr};
};

// The made class followed by its count, which starts at 1. The final release
// hands the object to its class's pool; with no pool (the factory is gone)
// the object is left as it is, neither destroyed nor recycled.
template <class T>
class PooledZTBaseImpl final : public ZTSTD::CountedImpl<T, PooledZTBaseImpl<T>> {
public:
    using ZTSTD::CountedImpl<T, PooledZTBaseImpl<T>>::CountedImpl;

private:
    friend class ZTSTD::CountedImpl<T, PooledZTBaseImpl<T>>;
    void OnLastRelease() {
        if (ValuesPool<T>* pPool = ValuesPool<T>::GetRegistered())
            pPool->Put(this);
    }
};

}  // namespace ZTSTD_POOL2
