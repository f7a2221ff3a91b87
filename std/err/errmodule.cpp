/*
 * Owns what all errors share: the error lock, the lock for the text tables and the pre-made
 * out-of-memory error. Start puts new objects in place and then clears the text registries; stop
 * clears the registries first and then empties the slots. The getters make a missing object on
 * demand, so errors also work before the start and after the stop. Initialize and Deinitialize add
 * the registration and removal of the core texts.
 */
#include "std/err/errmodule.h"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "std/base/ztsharedslot.h"
#include "std/err/cerror.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errstate.h"

namespace ZTERR {

namespace {

// Guards the swap of the module's objects only; the objects guard themselves.
SRWLOCK g_stateLock = SRWLOCK_INIT;
// Each slot owns one reference and is read and written under g_stateLock. It is null until the
// start or the first use, and again after the stop.
ZTSTD::CriticalSection* g_pErrorLock = nullptr;
ZTSTD::CriticalSection* g_pTableLock = nullptr;
Error* g_pOutOfMemory = nullptr;

ZTSTD::CriticalSection* NewLock() {
    ZTSTD::CriticalSection* pCS = nullptr;
    ZTSTD_CreateCriticalSection(&pCS);
    return pCS;
}

// Built directly, as CreateErrorV would come back here when it runs out of memory. SetMessageText
// takes the error lock and through it g_stateLock, so this must not run while g_stateLock is held.
Error* NewOutOfMemoryError() {
    auto* pError = new (std::nothrow) CError(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr, 0, L"");
    if (pError)
        pError->SetMessageText(L"Out Of memory");
    return pError;
}

// Old objects are released outside the state lock.
void Swap(ZTSTD::CriticalSection* pErrorLock, ZTSTD::CriticalSection* pTableLock, Error* pOutOfMemory) {
    AcquireSRWLockExclusive(&g_stateLock);
    std::swap(g_pErrorLock, pErrorLock);
    std::swap(g_pTableLock, pTableLock);
    std::swap(g_pOutOfMemory, pOutOfMemory);
    ReleaseSRWLockExclusive(&g_stateLock);
    if (pErrorLock)
        pErrorLock->Release();
    if (pTableLock)
        pTableLock->Release();
    if (pOutOfMemory)
        pOutOfMemory->Release();
}

template <class T>
ZTSTD::CPointer<T> Take(T* const& pSlot) {
    return ZTSTD::TakeShared(g_stateLock, pSlot);
}

// Errors raised before the module start (or after its stop) start it.
template <class T, class Make>
ZTSTD::CPointer<T> TakeOrMake(T*& pSlot, Make make) {
    ZTSTD::CPointer<T> p = Take(pSlot);
    if (p)
        return p;
    // Made outside the state lock: making the out-of-memory error enters TakeOrMake again for the
    // error lock, and an SRW lock cannot be taken twice by one thread.
    T* pNew = make();
    AcquireSRWLockExclusive(&g_stateLock);
    // Another thread may have filled the slot in the meantime. Its object then stays, and the one
    // made here is released below.
    if (!pSlot) {
        pSlot = pNew;
        pNew = nullptr;
    }
    T* pResult = pSlot;
    // The caller's reference is added under the lock, before a Swap could release the slot's own.
    if (pResult)
        pResult->AddRef();
    ReleaseSRWLockExclusive(&g_stateLock);
    if (pNew)
        pNew->Release();
    return ZTSTD::CPointer<T>(pResult);
}

}  // namespace

// Each table getter sets n for its own table, so it is called in a separate statement before n is
// passed on.
void RegisterCoreTables() {
    int n = 0;
    const ErrorTableEntry* p = ZTERR_GetStdTemplateTable(n);
    ZTERR_RegisterModuleLocTemplates(L"ZTSTD", p, n);
    p = ZTERR_GetStdMessageTable(n);
    ZTERR_RegisterModuleErrorTexts(L"ZTSTD", p, n);
    p = ZTERR_GetDbMessageTable(n);
    ZTERR_RegisterModuleErrorTexts(L"ZTDB", p, n);
    p = ZTERR_GetConfMessageTable(n);
    ZTERR_RegisterModuleErrorTexts(L"ZTSTDCONF", p, n);
}


ZTSTD::CPointer<ZTSTD::CriticalSection> GetErrorLock() { return TakeOrMake(g_pErrorLock, NewLock); }

ZTSTD::CPointer<ZTSTD::CriticalSection> GetTableLock() { return TakeOrMake(g_pTableLock, NewLock); }

}  // namespace ZTERR

// Detach passes a reference to the caller, who must release it. The result is null when even this
// error could not be made.
ZTERR::Error* ZTERR_GetOutOfMemoryError() {
    return ZTERR::TakeOrMake(ZTERR::g_pOutOfMemory, ZTERR::NewOutOfMemoryError).Detach();
}

void ZTERR_ModuleStart() {
    // The three objects are made before Swap takes the state lock. Making the error may put an
    // error lock into the empty slot, which Swap then replaces and releases.
    ZTERR::Swap(ZTERR::NewLock(), ZTERR::NewLock(), ZTERR::NewOutOfMemoryError());
    ZTERR::ClearTextRegistries(true);
}

void ZTERR_RegisterCoreTexts() { ZTERR::RegisterCoreTables(); }

// Removes the tables in the reverse order of their registration.
void ZTERR_UnregisterCoreTexts() {
    ZTERR_UnregisterModuleErrorTexts(L"ZTSTDCONF");
    ZTERR_UnregisterModuleErrorTexts(L"ZTDB");
    ZTERR_UnregisterModuleErrorTexts(L"ZTSTD");
    ZTERR_UnregisterModuleLocTemplates(L"ZTSTD");
}

void ZTERR_ModuleStop() {
    ZTERR::ClearTextRegistries(true);
    // Code still inside a lock scope holds its own reference, so the lock object lives until that
    // scope ends.
    ZTERR::Swap(nullptr, nullptr, nullptr);
}

void ZTERR_ModuleInitialize() {
    ZTERR_ModuleStart();
    ZTERR_RegisterCoreTexts();
}

void ZTERR_ModuleDeinitialize() {
    ZTERR_UnregisterCoreTexts();
    ZTERR_ModuleStop();
}
