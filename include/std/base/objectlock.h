// Usage counter that guards a framework object while its module starts or stops.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztnoncopyable.h"

namespace ZTSTD {

class ObjectLock : NonCopyable {
public:
    ObjectLock();

    void Allow();
    // Returns whether the lock was allowed before.
    bool Disallow();
    // Returns once no guard is inside; polls about every 100 ms.
    void WaitUnused();

    // Enters when the lock is allowed; what a refused caller does is its own choice.
    class Guard : NonCopyable {
    public:
        explicit Guard(ObjectLock& lock);
        ~Guard();
        bool IsEntered() const { return m_bEntered; }

    private:
        ObjectLock* m_pLock;
        bool m_bEntered;
    };

private:
    long m_nUsers = 0;
    CPointer<CriticalSection> m_pCS;
    bool m_bAllowed = false;
};

}  // namespace ZTSTD
