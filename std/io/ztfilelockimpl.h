// The two plain file locks behind ZTSTD::CreateFileLock.
#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztfilesemaphore.h"
#include "std/io/ztfilelock.h"
#include "std/io/ztlockstorageimpl.h"

namespace ZTSTD {

// Both locks answer as a lock first and as a named object second.
class NamedLockBase : public Lock, public NamedObject {
public:
    bool QueryInterface(const char* szInterface, void** ppObject) override;

protected:
    ~NamedLockBase() override = default;
};

// Over the global lock storage: the entry's semaphore admits one holder per
// path in the process, its smart file lock then excludes other processes.
class GlobalLockImpl : public NamedLockBase {
public:
    explicit GlobalLockImpl(const wchar_t* szwFileName);

    void Enter(long lTimeout) override;
    void Leave() override;
    const wchar_t* GetName() override { return m_wstrName.c_str(); }

protected:
    ~GlobalLockImpl() override = default;

private:
    std::wstring m_wstrName;
    CPointer<CriticalSection> m_pCs;  // guards m_oLock only
    global_lock_t m_oLock;            // the storage entry while held
};

// Around a lock-file semaphore, entered exclusively.
class LocalLockImpl : public NamedLockBase {
public:
    explicit LocalLockImpl(const wchar_t* szwFileName);

    void Enter(long lTimeout) override;
    // Never lets an error out.
    void Leave() override;
    const wchar_t* GetName() override { return m_pSem->GetFileName(); }

protected:
    ~LocalLockImpl() override = default;

private:
    CPointer<FileSemaphoreNoReadLock> m_pSem;
};

}  // namespace ZTSTD
