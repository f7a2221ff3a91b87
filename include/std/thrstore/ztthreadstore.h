// The thread store: counted objects filed under names per thread, each thread
// seeing only its own. One store per process, made and dropped by the
// framework start and stop.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD {

class ThreadStore : public ZTBase {
public:
    // Every operation works on the calling thread's objects. szwObjName must
    // be non-null and non-empty ("ZTSTD" 1187 "szwObjName").

    // Takes a reference; a name the thread filed already raises "ZTSTD" 1222.
    virtual void AddObject(const wchar_t* szwObjName, ZTBase* pObj) = 0;
    // True with a new reference in *ppObj (non-null, empty: 1187 "ppObj");
    // a missing name raises "ZTSTD" 1223.
    virtual bool GetObject(const wchar_t* szwObjName, ZTBase** ppObj) = 0;
    // Hands the reference to *ppObj when given, else releases it; a missing
    // name is no error.
    virtual void RemoveObject(const wchar_t* szwObjName, ZTBase** ppObj) = 0;
    virtual bool IsObjectExist(const wchar_t* szwObjName) = 0;
    // Lets go of everything the calling thread filed; with bTrace first
    // reports what was left (framework-internal names aside).
    virtual void CleanupCurrentThread(bool bTrace) = 0;
    // As GetObject, but false for a missing name.
    virtual bool FindObject(const wchar_t* szwObjName, ZTBase** ppObj) = 0;
};

}  // namespace ZTSTD

namespace THRST {

// Names of framework components' own objects begin with this; the clean-up
// report leaves them out.
constexpr const wchar_t* kInternalPrefix = L".ZTSTD_TS_";

// A new store with one reference for the caller.
ZTSTD::CPointer<ZTSTD::ThreadStore> CreateThreadStore();

}  // namespace THRST

// The process store (a new reference), or null outside the framework's life.
ZTSTD::CPointer<ZTSTD::ThreadStore> ZTSTD_GetThreadStore();

// Start and stop steps: the store is made (replacing an earlier one) and
// dropped; "ZTSTD" 1183 when it cannot be had.
void THRST_CreateProcessStore();
void THRST_ReleaseProcessStore();

// The module's counted pair (under the initialisation lock; only the count).
void THRST_ModuleInit();
void THRST_ModuleDeinit();
long THRST_GetModuleCount();
