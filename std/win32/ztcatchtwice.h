// Catch sites that trace what they caught twice: at level 5 with the details
// for diagnosis and again at the level that tells how much it matters.
#pragma once

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"

namespace ZTSTD
{
    // Call only inside a catch block; the caller owns the result.
    inline ZTERR::Error* TraceCaughtTwice(int nSecondLevel, const wchar_t* szwModule, const char* szFile, int nLine,
                                          const char* szFunction)
    {
        ZTERR::Error* pError = ZTERR_ConvertCaughtException(szFile, nLine);
        ZTERR_TraceCaughtError(5, pError, szwModule, szFile, nLine, szFunction);
        ZTERR_TraceCaughtError(nSecondLevel, pError, szwModule, szFile, nLine, szFunction);
        return pError;
    }
}

// catch (...) that traces twice and drops the error.
#define ZTSTD_CATCH_TRACE_TWICE(level, module, function)                                            \
    catch (...) {                                                                                   \
        ZTSTD::CPointer<ZTERR::Error> ztCaught_(                                                    \
            ZTSTD::TraceCaughtTwice((level), (module), __FILE__, __LINE__, (function)));            \
    }

// catch (...) that traces twice and raises the same error again.
#define ZTSTD_CATCH_TRACE_TWICE_RETHROW(level, module, function)                                    \
    catch (...) {                                                                                   \
        ZTERR_RethrowError(ZTSTD::TraceCaughtTwice((level), (module), __FILE__, __LINE__, (function))); \
        throw;                                                                                      \
    }
