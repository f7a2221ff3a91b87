// The reader/writer claim on a container's word. It never waits: a clash
// means callers broke the container's contract, and the process ends.
#pragma once

#include <windows.h>

#include "std/base/fatal.h"
#include "std/par/ztparamsimpl.h"

namespace ZTPAR {

class ClaimScope {
public:
    enum Kind { Reader = 1, Writer = -1 };

    ClaimScope(CParamsImpl& params, Kind kind) : m_nWord(params.m_nClaim), m_kind(kind) {
        if (kind == Writer) {
            if (InterlockedCompareExchange(&m_nWord, -1, 0) != 0)
                ZTSTD_FatalStopFlushTrace();
            return;
        }
        for (;;) {
            const LONG nSeen = m_nWord;
            if (nSeen < 0)
                ZTSTD_FatalStopFlushTrace();
            if (InterlockedCompareExchange(&m_nWord, nSeen + 1, nSeen) == nSeen)
                return;
        }
    }

    ~ClaimScope() {
        if (m_kind == Writer)
            InterlockedIncrement(&m_nWord);
        else
            InterlockedDecrement(&m_nWord);
    }

    ClaimScope(const ClaimScope&) = delete;
    ClaimScope& operator=(const ClaimScope&) = delete;

private:
    volatile LONG& m_nWord;
    const Kind m_kind;
};

}  // namespace ZTPAR
