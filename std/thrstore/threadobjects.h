// One thread's filed objects. Only its own thread reaches them, so they take
// no lock.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace THRST {

class ThreadObjects : public ZTSTD::ZTBase {
public:
    // True when present; a new reference goes to *ppObj when ppObj is given.
    virtual bool Find(const wchar_t* szwName, ZTSTD::ZTBase** ppObj) = 0;
    // False (and nothing filed) when the name is present already.
    virtual bool Add(const wchar_t* szwName, ZTSTD::ZTBase* pObj) = 0;
    // Hands the reference to *ppObj when given, else releases it.
    virtual void Remove(const wchar_t* szwName, ZTSTD::ZTBase** ppObj) = 0;
    // Reports what is left (framework-internal names aside); removes nothing.
    virtual void Cleanup() = 0;
};

ZTSTD::CPointer<ThreadObjects> CreateThreadObjects();

// The name hash of the per-thread maps: h = h * 5 + c over the UTF-16 units.
unsigned long HashObjectName(const wchar_t* szwName);

}  // namespace THRST
