// The lock-file semaphores of an active-active cluster node, which the
// lock-file factories reach through the creators the lock storages register.
#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztfilesemaphore.h"
#include "std/io/ztfilelock.h"
#include "std/io/ztlockstorageimpl.h"

namespace ZTSTD {

// A plain lock as a lock-file semaphore, for the configuration flag writers:
// exclusive holds take the lock, shared ones take nothing.
class FileSemGlobalLockImpl : public FileSemaphoreNoReadLock, public FileSemaphoreNoReadLock2 {
public:
    enum : long { LCK_STATE_UNLOCKED = 0, LCK_STATE_SHARED = 1, LCK_STATE_EXCLUSIVE = 2 };

    explicit FileSemGlobalLockImpl(const std::wstring& wstrName);

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    void Enter(bool bShared, long lTimeout) override;
    void Leave() override;
    void EnterForDelete(long lTimeout) override { Enter(false, lTimeout); }
    const wchar_t* GetFileName() override;
    long GetLockMode() override;
    void Enter2(bool bShared, long lTimeout, bool /*bFailIfSuspended*/) override { Enter(bShared, lTimeout); }

protected:
    // Releases the lock without leaving it.
    ~FileSemGlobalLockImpl() override = default;

private:
    CPointer<Lock> m_pLock;
    long m_nState = LCK_STATE_UNLOCKED;
};

// Shared and exclusive holds on the process's one read/write lock of the
// file, from the shared lock storage: threads share the in-process lock, and
// the process holds the file through an uncached smart file lock, which is
// what works across hosts. Keeps no handle of its own, never deletes the file.
class NfsCompatFSLockImpl : public FileSemaphoreNoReadLock, public FileSemaphoreNoReadLock2 {
public:
    explicit NfsCompatFSLockImpl(const std::wstring& wstrName);

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    void Enter(bool bShared, long lTimeout) override { EnterI(bShared, lTimeout); }
    void Leave() override { LeaveI(); }
    void EnterForDelete(long lTimeout) override { EnterI(false, lTimeout); }
    // The path the factory received: nothing is mirrored.
    const wchar_t* GetFileName() override { return m_wstrName.c_str(); }
    // The process's hold on the path: 1 shared, 0 exclusive, -1 none.
    long GetLockMode() override;
    void Enter2(bool bShared, long lTimeout, bool /*bFailIfSuspended*/) override { EnterI(bShared, lTimeout); }

protected:
    ~NfsCompatFSLockImpl() override;

private:
    void EnterI(bool bShared, long lTimeout);
    void LeaveI();
    void CheckStates(long nStateLock, long nStateMemShared) const;

    std::wstring m_wstrName;
    CPointer<CriticalSection> m_pCs;  // guards m_oLock only
    shared_lock_t m_oLock;            // the storage entry while held
};

// The creators the lock storages register with the factories.
void CreateNfsCompatFSLock(const std::wstring& wsName, FileSemaphoreNoReadLock** ppSem);
void CreateFileSemGlobalLock(const std::wstring& wsName, FileSemaphoreNoReadLock** ppSem);

}  // namespace ZTSTD
