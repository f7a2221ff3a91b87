/*
 * Keeps one set of lock objects for each lock file and counts its users, so that all users of a
 * path in the process meet at the same objects. Put turns the path into a key and adds an entry or
 * raises its count; Del lowers the count and drops the entry with the last user. Every Put
 * therefore needs one Del for the same path. The two storages exist between CreateLockStorages and
 * DestroyLockStorages, and outside that span the getters throw.
 */
#include "std/io/ztlockstorageimpl.h"
#include "std/io/ztlockstorage.h"

#include <atomic>
#include <memory>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/io/ztclustersems.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztnfsrwlock.h"
#include "std/io/ztpath.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

constexpr wchar_t kModule[] = L"ZTNFSLOCK";

// Holds what differs between the entry types: how an entry is made and how it is traced. A new
// entry type needs a specialisation here and an explicit instantiation below.
template <class E>
struct EntryKind;

template <>
struct EntryKind<ZTSTD::global_lock_t> {
    static constexpr char kPut[] = "ZTSTD::LockStorageImplT<struct ZTSTD::global_lock_t>::Put";
    static constexpr char kDel[] = "ZTSTD::LockStorageImplT<struct ZTSTD::global_lock_t>::Del";

    static ZTSTD::global_lock_t Make(const std::wstring& wstrPath) {
        ZTSTD::global_lock_t entry;
        ZTSTD_CreateSemaphore(&entry.m_pSem, 1);
        ZTSTD_CreateSmartFileLock(wstrPath, &entry.m_pLock);
        return entry;
    }
    static void Trace(const char* szFunction, const char* szWhat, const ZTSTD::global_lock_t& entry,
                      const std::string& strKey, unsigned cntRef, const std::wstring& wstrPath) {
        ZTSTDTRC::Trace(4, kModule, L"%hs: %hs oLock.m_pLock='%p', hash='%hs', cntRef=%u, szwFileName='%ls'",
                        szFunction, szWhat, static_cast<void*>(entry.m_pLock.Get()), strKey.c_str(), cntRef,
                        wstrPath.c_str());
    }
};

template <>
struct EntryKind<ZTSTD::shared_lock_t> {
    static constexpr char kPut[] = "ZTSTD::LockStorageImplT<struct ZTSTD::shared_lock_t>::Put";
    static constexpr char kDel[] = "ZTSTD::LockStorageImplT<struct ZTSTD::shared_lock_t>::Del";

    static ZTSTD::shared_lock_t Make(const std::wstring& wstrPath) {
        ZTSTD::shared_lock_t entry;
        ZTSTD_CreateSmartFileLock(wstrPath, &entry.m_pLock);
        // The read/write lock is built over the smart file lock, which must therefore be created
        // first.
        entry.m_pMemShared = ZTSTD::NfsReadWriteLockImpl::Create(entry.m_pLock);
        return entry;
    }
    static void Trace(const char* szFunction, const char* szWhat, const ZTSTD::shared_lock_t& entry,
                      const std::string& strKey, unsigned cntRef, const std::wstring& wstrPath) {
        ZTSTDTRC::Trace(4, kModule,
                        L"%hs: %hs m_pLock='%p', m_pMemShared='%p', hash='%hs', cntRef=%u, szwFileName='%ls'",
                        szFunction, szWhat, static_cast<void*>(entry.m_pLock.Get()),
                        static_cast<void*>(entry.m_pMemShared.Get()), strKey.c_str(), cntRef, wstrPath.c_str());
    }
};

// Replaced only by the framework's start and stop; a static destructor
// deletes what is left at process exit.
struct Storages {
    // Atomic loads let the getters work without a lock but do not keep a storage alive. A
    // reference from a getter is good only until the next Replace, so its users must have finished
    // by then.
    std::atomic<ZTSTD::GlobalLockStorage*> pGlobal{nullptr};
    std::atomic<ZTSTD::SharedLockStorage*> pShared{nullptr};

    void Replace(ZTSTD::GlobalLockStorage* pNewGlobal, ZTSTD::SharedLockStorage* pNewShared) {
        // The new pointer is published before the old storage is deleted, so a later load cannot
        // return the deleted one. The two storages are exchanged one after the other, not as a
        // pair.
        delete pGlobal.exchange(pNewGlobal);
        delete pShared.exchange(pNewShared);
    }
    ~Storages() { Replace(nullptr, nullptr); }
};
Storages g_storages;

[[noreturn]] void ThrowNoStorage() {
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotInitialized, nullptr, L"ZTSTD::LockStorageImplT");
}

}  // namespace

std::string ZTSTD::LockStorageKey(const std::wstring& wstrPath) {
    // Normalising first makes c:/lock/a and C:\LOCK\A share one key and thus one entry. The digest
    // is plain hexadecimal text, so narrowing its characters loses nothing.
    const std::wstring wstrDigest = ZTSTD_IO::LockPathDigest(ZTSTD_IO::NormalizePath(wstrPath.c_str()));
    return std::string(wstrDigest.begin(), wstrDigest.end());
}

template <class E>
E ZTSTD::LockStorageImplT<E>::Put(const std::wstring& wstrPath) {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, EntryKind<E>::kPut, 4);
    // Made before the map's lock is taken: nothing of the entries runs under it.
    E fresh = EntryKind<E>::Make(wstrPath);
    const std::string strKey = LockStorageKey(wstrPath);
    E result;
    unsigned cntRef = 0;
    bool bAdded = false;
    {
        // The lookup, the count and the copy of the entry form one step under the lock. Otherwise
        // a Del on another thread could erase the entry between them.
        AutoCriticalSection acs(m_pCs);
        auto it = m_mapData.find(strKey);
        if (it == m_mapData.end()) {
            // A new entry starts with its first user counted. If two threads race on a new path,
            // both make fresh objects, but the second finds the first one's entry, raises the
            // count to 2 and returns those objects; its own are discarded after the lock is left.
            it = m_mapData.emplace(strKey, Item{fresh, 1}).first;
            bAdded = true;
        } else {
            ++it->second.cntRef;
        }
        result = it->second.entry;
        // Copied under the lock because the trace below runs after it, when the map may have
        // changed.
        cntRef = it->second.cntRef;
    }
    EntryKind<E>::Trace(EntryKind<E>::kPut, bAdded ? "ADD" : "INC", result, strKey, cntRef, wstrPath);
    return result;
}

template <class E>
void ZTSTD::LockStorageImplT<E>::Del(const std::wstring& wstrPath) {
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, EntryKind<E>::kDel, 4);
    const std::string strKey = LockStorageKey(wstrPath);
    E entry;
    unsigned cntRef = 0;
    {
        AutoCriticalSection acs(m_pCs);
        const auto it = m_mapData.find(strKey);
        ZTSTD_ASSERT_TEXT(it != m_mapData.end(), "it != m_mapData.end()");
        // This copy keeps the objects alive past the erase, so their destructors do not run while
        // the map is locked.
        entry = it->second.entry;
        // With two users the first call goes from 2 to 1 and traces DEC; the second reaches 0,
        // erases the entry and traces REM.
        cntRef = --it->second.cntRef;
        if (cntRef == 0)
            m_mapData.erase(it);
    }
    EntryKind<E>::Trace(EntryKind<E>::kDel, cntRef == 0 ? "REM" : "DEC", entry, strKey, cntRef, wstrPath);
    // The entry's objects are released here, outside the map's lock.
}

template <class E>
unsigned ZTSTD::LockStorageImplT<E>::GetCount(const std::wstring& wstrPath) {
    const std::string strKey = LockStorageKey(wstrPath);
    AutoCriticalSection acs(m_pCs);
    const auto it = m_mapData.find(strKey);
    // The number is a snapshot, and other threads may change it as soon as the lock is left.
    return it == m_mapData.end() ? 0 : it->second.cntRef;
}

template class ZTSTD::LockStorageImplT<ZTSTD::global_lock_t>;
template class ZTSTD::LockStorageImplT<ZTSTD::shared_lock_t>;

ZTSTD::GlobalLockStorage& ZTSTD::GetGlobalLockStorage() {
    GlobalLockStorage* p = g_storages.pGlobal.load();
    if (!p)
        ThrowNoStorage();
    return *p;
}

ZTSTD::SharedLockStorage& ZTSTD::GetSharedLockStorage() {
    SharedLockStorage* p = g_storages.pShared.load();
    if (!p)
        ThrowNoStorage();
    return *p;
}

// The pointers are loaded separately, so during a start or stop the answer can be outdated at
// once.
bool ZTSTD::HasLockStorages() { return g_storages.pGlobal.load() && g_storages.pShared.load(); }

void ZTSTD::CreateLockStorages() {
    // The creators are registered before the storages exist, so no cluster lock may be requested
    // until this function returns. Calling it again replaces the storages and loses their counts.
    ZTSTD_IO::SetClusterFileSemCreators(ZTSTD::CreateNfsCompatFSLock, ZTSTD::CreateFileSemGlobalLock);
    g_storages.Replace(new ZTSTD::GlobalLockStorage, new ZTSTD::SharedLockStorage);
}

void ZTSTD::DestroyLockStorages() {
    // The creators are withdrawn first, so that no new cluster lock is made through them while the
    // storages are being deleted.
    ZTSTD_IO::SetClusterFileSemCreators(nullptr, nullptr);
    g_storages.Replace(nullptr, nullptr);
}
