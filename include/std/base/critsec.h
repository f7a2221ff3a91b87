// Reference-counted recursive critical section.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD {

class CriticalSection : public ZTBase {
public:
    // Enter and Leave may nest on one thread.
    virtual void Enter() = 0;
    virtual void Leave() = 0;
};

// Holds a reference to the section and is inside it for its whole scope.
class AutoCriticalSection {
public:
    explicit AutoCriticalSection(CriticalSection* pCS);
    ~AutoCriticalSection();
    AutoCriticalSection(const AutoCriticalSection&) = delete;
    AutoCriticalSection& operator=(const AutoCriticalSection&) = delete;

private:
    CPointer<CriticalSection> m_pCS;
};

}  // namespace ZTSTD

// Creates a section owned by the caller (one reference). ppCritSec must be
// non-null and point to null, else "ZTSTD" 1187 "ppCritSec". Returns true.
bool ZTSTD_CreateCriticalSection(ZTSTD::CriticalSection** ppCritSec);
