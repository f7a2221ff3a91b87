#include "std/thrstore/ztthreadstore.h"

#include <windows.h>

#include <new>
#include <unordered_map>

#include "std/base/critsec.h"
#include "std/base/ztcountedstart.h"
#include "std/base/ztsharedslot.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/thrstore/threadobjects.h"
#include "std/thrstore/threadstoreexit.h"
#include "std/thrstore/tlsreqinfo.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace THRST {

namespace {

void CheckName(const wchar_t* szwObjName) {
    if (!szwObjName || !*szwObjName)
        ZTSTD_THROW_BAD_PARAM("szwObjName");
}

}  // namespace

class ThreadStoreImpl : public ZTSTD::ThreadStore {
public:
    ThreadStoreImpl() { ZTSTD_CreateCriticalSection(&m_pCS); }

    void AddObject(const wchar_t* szwObjName, ZTSTD::ZTBase* pObj) override {
        CheckName(szwObjName);
        const ZTSTD::CPointer<ThreadObjects> pObjects = CallerObjects();
        if (!pObjects->Add(szwObjName, pObj))
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::ThreadParamExists, nullptr, szwObjName,
                        static_cast<unsigned>(GetCurrentThreadId()));
        ZTSTDTRC::Trace(5, L"THRST", L"TLS '%ls' object %p added", szwObjName, static_cast<const void*>(pObj));
    }

    bool GetObject(const wchar_t* szwObjName, ZTSTD::ZTBase** ppObj) override {
        if (!FindObject(szwObjName, ppObj))
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::ThreadParamMissing, nullptr, szwObjName,
                        static_cast<unsigned>(GetCurrentThreadId()));
        return true;
    }

    void RemoveObject(const wchar_t* szwObjName, ZTSTD::ZTBase** ppObj) override {
        CheckName(szwObjName);
        CallerObjects()->Remove(szwObjName, ppObj);
        ZTSTDTRC::Trace(5, L"THRST", L"TLS '%ls' object deleted", szwObjName);
    }

    bool IsObjectExist(const wchar_t* szwObjName) override {
        CheckName(szwObjName);
        return CallerObjects()->Find(szwObjName, nullptr);
    }

    void CleanupCurrentThread(bool bTrace) override {
        ZTSTD::CPointer<ThreadObjects> pObjects;
        {
            ZTSTD::AutoCriticalSection acs(m_pCS);
            auto it = m_threads.find(GetCurrentThreadId());
            if (it == m_threads.end())
                return;
            pObjects = std::move(it->second);
            m_threads.erase(it);
        }
        if (bTrace)
            pObjects->Cleanup();
        // Letting go here releases every object and pooled name, outside the
        // store's lock.
    }

    bool FindObject(const wchar_t* szwObjName, ZTSTD::ZTBase** ppObj) override {
        CheckName(szwObjName);
        ZTSTD_CHECK_OUT_PARAM(ppObj);
        return CallerObjects()->Find(szwObjName, ppObj);
    }

protected:
    ~ThreadStoreImpl() override = default;

private:
    ZTSTD::CPointer<ThreadObjects> LookUp(DWORD dwThreadId) {
        ZTSTD::AutoCriticalSection acs(m_pCS);
        auto it = m_threads.find(dwThreadId);
        return it == m_threads.end() ? ZTSTD::CPointer<ThreadObjects>() : it->second;
    }

    // The caller's objects, made on its first use. The new map is made outside
    // the lock; a thread only ever races with itself here, but the look-up
    // again keeps the rule simple.
    ZTSTD::CPointer<ThreadObjects> CallerObjects() {
        const DWORD dwThreadId = GetCurrentThreadId();
        if (ZTSTD::CPointer<ThreadObjects> pFound = LookUp(dwThreadId))
            return pFound;
        ZTSTD::CPointer<ThreadObjects> pNew = CreateThreadObjects();
        {
            ZTSTD::AutoCriticalSection acs(m_pCS);
            auto [it, bInserted] = m_threads.emplace(dwThreadId, pNew);
            if (!bInserted)
                return it->second;
        }
        // The id may be reused once this thread is gone: its objects must not
        // outlive it.
        ReleaseObjectsWhenThreadEnds();
        return pNew;
    }

    std::unordered_map<DWORD, ZTSTD::CPointer<ThreadObjects>> m_threads;
    ZTSTD::CPointer<ZTSTD::CriticalSection> m_pCS;
};

namespace {

// The process store: a plain pointer and a slim lock, both trivially
// destroyed, so threads that end while the process exits still find a valid
// (if empty) slot.
ZTSTD::ThreadStore* g_pStore = nullptr;
SRWLOCK g_storeLock = SRWLOCK_INIT;
volatile LONG g_nModuleCount = 0;

ZTSTD::ThreadStore* SwapStore(ZTSTD::ThreadStore* pNew) {
    AcquireSRWLockExclusive(&g_storeLock);
    ZTSTD::ThreadStore* pOld = g_pStore;
    g_pStore = pNew;
    ReleaseSRWLockExclusive(&g_storeLock);
    return pOld;
}

// A store still held at exit goes with the process's other globals.
struct StoreAtExit {
    ~StoreAtExit() {
        if (ZTSTD::ThreadStore* pOld = SwapStore(nullptr))
            pOld->Release();
    }
} g_storeAtExit;

}  // namespace

ZTSTD::CPointer<ZTSTD::ThreadStore> CreateThreadStore() {
    auto* pStore = new (std::nothrow) ZTSTD::RcClassImpl<ThreadStoreImpl>();
    if (!pStore)
        ZTERR_THROW_AT("std/thrstore/threadstore", 254, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return ZTSTD::CPointer<ZTSTD::ThreadStore>(pStore);
}

void ReleaseCallerObjectsAtThreadEnd() noexcept {
    // Nothing can be raised out of a thread's end; what is not released here
    // goes with the store.
    try {
        if (ZTSTD::CPointer<ZTSTD::ThreadStore> pStore = ZTSTD_GetThreadStore())
            pStore->CleanupCurrentThread(false);
    }
    ZTERR_CATCH_TRACE(5, L"THRST", "THRST::ReleaseCallerObjectsAtThreadEnd")
}

}  // namespace THRST

ZTSTD::CPointer<ZTSTD::ThreadStore> ZTSTD_GetThreadStore() {
    return ZTSTD::TakeShared(THRST::g_storeLock, THRST::g_pStore);
}

void THRST_CreateProcessStore() {
    ZTSTD::CPointer<ZTSTD::ThreadStore> pStore = THRST::CreateThreadStore();
    if (ZTSTD::ThreadStore* pOld = THRST::SwapStore(pStore.Detach()))
        pOld->Release();
    ZTDBG::SetRequestTextHook(ZTTHRREQID_RequestTextForMeasure);
}

void THRST_ReleaseProcessStore() {
    ZTDBG::SetRequestTextHook(nullptr);
    if (ZTSTD::ThreadStore* pOld = THRST::SwapStore(nullptr))
        pOld->Release();
}

void THRST_ModuleInit() { ZTSTD::CountedStart(THRST::g_nModuleCount, [] {}); }

void THRST_ModuleDeinit() { ZTSTD::CountedStop(THRST::g_nModuleCount, [] {}); }

long THRST_GetModuleCount() {
    return InterlockedCompareExchange(&THRST::g_nModuleCount, 0, 0);
}
