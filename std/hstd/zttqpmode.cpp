/*
 * Keeps one process-wide mode, initially 4, in an interlocked variable. Both the setter and the
 * loader check a value before storing it, so readers see only 1, 2 or 4.
 */
#include "std/hstd/zttqpmode.h"

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/trc/trace.h"
#include "std/hstd/ztenvmodes.h"

namespace
{
    volatile LONG g_nTqpMode = 4;

    bool IsKnownMode(int nMode)
    {
        return nMode == 1 || nMode == 2 || nMode == 4;
    }

    void StoreMode(int nMode)
    {
        ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs(%u)", "ZTSTD_SetTqpMode", static_cast<unsigned>(nMode));
        InterlockedExchange(&g_nTqpMode, nMode);
    }
}

void ZTSTD_SetTqpMode(int nTqpMode)
{
    if (!IsKnownMode(nTqpMode))
        ZTSTD_THROW_BAD_PARAM("nTqpMode");
    StoreMode(nTqpMode);
}

int ZTSTD_GetTqpMode()
{
    // Exchanging 0 for 0 changes nothing, so this is purely an atomic read.
    return static_cast<int>(InterlockedCompareExchange(&g_nTqpMode, 0, 0));
}

void ZTSTD::LoadTqpModeFrom(const std::function<int(int nDefault)>& readFlag)
{
    try
    {
        int nMode = readFlag(4);
        if (nMode == 0)
            nMode = 4;
        if (!IsKnownMode(nMode))
            ZTSTD_THROW_BAD_PARAM("nMode");
        StoreMode(nMode);
    }
    // A throwing reader or a value such as 3 ends here, and the mode in force stays.
    ZTSTD_CATCH_TRACE_TWICE(1, L"ZTSTD", "ZTSTD_LoadTqpMode")
}
