/*
 * Holds one process-wide registry for each of four kinds of named lock and hands out critical
 * sections by name. Start-up fills the registries and shut-down empties them, both under the
 * initialisation lock. A lookup before the one or after the other finds no registry and raises
 * NotInitialized.
 */
#include "std/thr/ztlockbyname.h"

#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace ZTSTD {

CritSecByNameHandleImpl::CritSecByNameHandleImpl(LockedByName* pRegistry, CriticalSection* pRegistryLock,
                                                 const std::wstring& wstrName)
    : LockedBaseImpl(pRegistry, pRegistryLock, wstrName) {
    // Each handle gets a critical section of its own, apart from the registry's lock that is
    // passed to the base.
    ZTSTD_CreateCriticalSection(&m_pOwn);
}

}  // namespace ZTSTD

namespace {

using CritSecRegistry = ZTSTD::RcClassImpl<ZTSTD::LockByNameImpl<ZTSTD::CritSecByNameHandleImpl>>;
using SemaphoreRegistry = ZTSTD::RcClassImpl<ZTSTD::LockByNameImpl<ZTSTD::SemaphoreByNameHandleImpl>>;
using ReadWriteRegistry = ZTSTD::RcClassImpl<ZTSTD::LockByNameImpl<ZTSTD::ReadWriteLockByNameHandleImpl>>;
using ReentProtectRegistry = ZTSTD::RcClassImpl<ZTSTD::LockByNameImpl<ZTSTD::ReentProtectByNameHandleImpl>>;

// Changed under the initialisation lock by the start-up and shut-down.
struct Registries {
    ZTSTD::CPointer<SemaphoreRegistry> pSemaphores;
    ZTSTD::CPointer<CritSecRegistry> pCritSecs;
    ZTSTD::CPointer<ReadWriteRegistry> pReadWriteLocks;
    ZTSTD::CPointer<ReentProtectRegistry> pReentProtects;
};
Registries g_registries;

ZTSTD::CPointer<ZTSTD::CriticalSection> InitLock() {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_GetInitLock(&pLock);
    return pLock;
}

}  // namespace

void ZTSTD_CreateLockByNameRegistries() {
    // Declared before the guard and so destroyed after it: the lock is left before this reference
    // goes.
    const auto pLock = InitLock();
    ZTSTD::AutoCriticalSection guard(pLock);
    // Attach takes over the reference the new object starts with.
    g_registries.pSemaphores.Attach(new SemaphoreRegistry);
    g_registries.pCritSecs.Attach(new CritSecRegistry);
    g_registries.pReadWriteLocks.Attach(new ReadWriteRegistry);
    g_registries.pReentProtects.Attach(new ReentProtectRegistry);
}

void ZTSTD_ReleaseLockByNameRegistries() {
    const auto pLock = InitLock();
    ZTSTD::AutoCriticalSection guard(pLock);
    // This drops only the reference held here; a lookup that has already copied the pointer keeps
    // its registry alive until it is done.
    g_registries.pSemaphores.Release();
    g_registries.pCritSecs.Release();
    g_registries.pReadWriteLocks.Release();
    g_registries.pReentProtects.Release();
}

void ZTSTD_GetCritSecByName(ZTSTD::CriticalSection** ppCritSec, const wchar_t* szwName) {
    if (!ppCritSec || *ppCritSec)
        ZTSTD_THROW_BAD_PARAM("ppCritSec");
    // A null name and an empty name lead to the same entry.
    const std::wstring wstrName = szwName ? szwName : L"";
    ZTSTD::CPointer<CritSecRegistry> pRegistry;
    {
        // The initialisation lock covers only the copying of the pointer. The block ends before
        // Get is called, so a registry never does its work under that lock.
        const auto pLock = InitLock();
        ZTSTD::AutoCriticalSection guard(pLock);
        pRegistry = g_registries.pCritSecs;
    }
    if (!pRegistry)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotInitialized, nullptr, L"ZTSTD");
    *ppCritSec = pRegistry->Get(wstrName);
}
