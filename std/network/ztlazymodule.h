// One lazy module: its lock, its user count and the holder whose life is the
// facility's. THolder's constructor starts the facility, its destructor stops
// it.
#pragma once

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/ztnoncopyable.h"
#include "std/trc/trace.h"

namespace ZTSTD {

template <class THolder>
class LazyModule : NonCopyable {
public:
    // Made by a static initialiser; a holder still held at process end is
    // destroyed with the module.
    LazyModule(const char* szName, const wchar_t* szwTraceModule) : m_szName(szName), m_szwTraceModule(szwTraceModule) {
        ZTSTD_CreateCriticalSection(&m_pLock);
    }

    void Initialize(const char* szFile, int nLine) {
        AutoCriticalSection acs(m_pLock);
        if (InterlockedIncrement(&m_nCount) == 1)
            ZTSTDTRC::Trace(1, m_szwTraceModule, L"LAZY_INIT %hs, %hs@%d", m_szName, szFile, nLine);
    }

    void EnsureStarted() {
        AutoCriticalSection acs(m_pLock);
        // A user that never registered would stop the facility under others.
        if (m_nCount <= 0)
            ZTSTD_FatalStopFlushTrace();
        if (!m_pHolder)
            m_pHolder.Attach(new THolder());
    }

    void Deinitialize() {
        AutoCriticalSection acs(m_pLock);
        if (m_nCount <= 0)
            return;
        if (InterlockedDecrement(&m_nCount) == 0)
            m_pHolder.Release();
    }

    long GetCount() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nCount), 0, 0); }

    bool IsStarted() {
        AutoCriticalSection acs(m_pLock);
        return m_pHolder.Get() != nullptr;
    }

private:
    const char* m_szName;
    const wchar_t* m_szwTraceModule;
    CPointer<CriticalSection> m_pLock;
    volatile LONG m_nCount = 0;
    CPointer<THolder> m_pHolder;
};

}  // namespace ZTSTD

// Counts a user of the module; its first start traces the caller's position.
#define ZTSTD_LAZY_INITIALIZE(module) (module).Initialize(__FILE__, __LINE__)
