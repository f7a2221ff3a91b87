// The two lock storages: a map from the storage key of a lock file (the MD5
// of its normalised path) to its lock objects and their number of users.
#pragma once

#include <map>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztnoncopyable.h"
#include "std/io/ztrwlock.h"
#include "std/io/ztsmartlock.h"
#include "std/thr/ztsemaphore.h"

namespace ZTSTD {

// Exclusive locks: one holder per path in the process (the semaphore of
// count one), then the smart file lock towards other processes.
struct global_lock_t {
    CPointer<Semaphore> m_pSem;
    CPointer<SmartFileLock> m_pLock;
};

// Read/write locks over their smart file lock.
struct shared_lock_t {
    CPointer<ReadWriteLock> m_pMemShared;
    CPointer<SmartFileLock> m_pLock;
};

template <class E>
class LockStorageImplT : NonCopyable {
public:
    LockStorageImplT() { ZTSTD_CreateCriticalSection(&m_pCs); }
    virtual ~LockStorageImplT() = default;

    // The entry of the path with one more user; the caller gets its own references.
    E Put(const std::wstring& wstrPath);
    // One user fewer; the entry goes with the last. An absent entry raises 1198.
    void Del(const std::wstring& wstrPath);
    // The users of the path's entry, 0 when it has none.
    unsigned GetCount(const std::wstring& wstrPath);

private:
    struct Item {
        E entry;
        unsigned cntRef;
    };

    std::map<std::string, Item> m_mapData;
    CPointer<CriticalSection> m_pCs;
};

using GlobalLockStorage = LockStorageImplT<global_lock_t>;
using SharedLockStorage = LockStorageImplT<shared_lock_t>;

// 32 upper-case hexadecimal digits: the same digest that names a mirrored lock file.
std::string LockStorageKey(const std::wstring& wstrPath);

// The storages of the running framework; "ZTSTD" 1185 outside the modes
// that have them.
GlobalLockStorage& GetGlobalLockStorage();
SharedLockStorage& GetSharedLockStorage();
// Whether the storages exist (tests).
bool HasLockStorages();

}  // namespace ZTSTD
