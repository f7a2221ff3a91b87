// The locks of the trace: a plain Win32 critical section each, usable from
// the first static initialiser to the last static destructor.
#pragma once

#include <windows.h>

#include "std/base/ztnoncopyable.h"

namespace ZTSTDTRC {
// The trace locks this thread holds. A critical section lets its owner in
// again, so a trace call made while one is held (from the line writer, a
// rotation, a start) would run inside the line being built or written.
inline thread_local int t_nTraceLocksHeld = 0;
inline bool ThreadHoldsTraceLock() { return t_nTraceLocksHeld != 0; }
}  // namespace ZTSTDTRC

namespace ZTSTD {

class TraceCriticalSection : NonCopyable {
public:
    TraceCriticalSection() { InitializeCriticalSection(&m_cs); }
    ~TraceCriticalSection() { DeleteCriticalSection(&m_cs); }

    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

    class Guard : NonCopyable {
    public:
        explicit Guard(TraceCriticalSection& cs) : m_cs(cs) {
            m_cs.Enter();
            ++ZTSTDTRC::t_nTraceLocksHeld;
        }
        ~Guard() {
            --ZTSTDTRC::t_nTraceLocksHeld;
            m_cs.Leave();
        }

    private:
        TraceCriticalSection& m_cs;
    };

private:
    CRITICAL_SECTION m_cs;
};

}  // namespace ZTSTD

namespace ZTSTDTRC {

// The global trace lock: guards the line buffers and the per-module level
// cache; always taken before the tracer's own lock. Null after process end.
ZTSTD::TraceCriticalSection* GlobalTraceLock();

}  // namespace ZTSTDTRC
