// Catch sites: whatever was caught becomes a framework error.
#pragma once

#include <cwchar>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"

// Call inside catch (...): a framework error goes on as it is (a null one
// becomes "ZTSTD" 1183), a std::exception becomes 1182 with its what(),
// anything else 1225. The new error carries the given file and line. The
// caller owns the returned reference; never null.
ZTERR::Error* ZTERR_ConvertCaughtException(const char* szFile, int nLine);

// True for the framework's own ("ZTSTD") error of that code: how a catch site
// tells the failure it expects from one it passes on.
inline bool ZTERR_IsStdError(ZTERR::Error* pError, int nCode) {
    if (!pError || pError->GetId() != nCode)
        return false;
    const wchar_t* szwModule = pError->GetModule();
    return szwModule && std::wcscmp(szwModule, L"ZTSTD") == 0;
}

// The catch site's own position for the call above.
#define ZTERR_CONVERT_CAUGHT() ZTERR_ConvertCaughtException(__FILE__, __LINE__)

// catch (...) storing the converted error into a CPointer<ZTERR::Error>.
#define ZTERR_CATCH(ptr) \
    catch (...) { (ptr).Attach(ZTERR_CONVERT_CAUGHT()); }

// catch (...) tracing the converted error as caught, then dropping it.
#define ZTERR_CATCH_TRACE(level, module, function)                                          \
    catch (...) {                                                                           \
        ZTSTD::CPointer<ZTERR::Error> ztCaught_(ZTERR_CONVERT_CAUGHT());                    \
        ZTERR_TRACE_CAUGHT((level), ztCaught_, (module), (function));                       \
    }

// catch (...) tracing the converted error as caught and raising it again.
#define ZTERR_CATCH_TRACE_RETHROW(level, module, function)                                  \
    catch (...) {                                                                           \
        ZTERR::Error* ztCaught_ = ZTERR_CONVERT_CAUGHT();                                   \
        ZTERR_TRACE_CAUGHT((level), ztCaught_, (module), (function));                       \
        ZTERR_RethrowError(ztCaught_);                                                      \
    }

// Catch sites that trace what they caught twice: at level 5 with the details
// for diagnosis and again at the level that tells how much it matters.
namespace ZTSTD {
// Call only inside a catch block; the caller owns the result.
inline ZTERR::Error* TraceCaughtTwice(int nSecondLevel, const wchar_t* szwModule, const char* szFile, int nLine,
                                      const char* szFunction) {
    ZTERR::Error* pError = ZTERR_ConvertCaughtException(szFile, nLine);
    ZTERR_TraceCaughtError(5, pError, szwModule, szFile, nLine, szFunction);
    ZTERR_TraceCaughtError(nSecondLevel, pError, szwModule, szFile, nLine, szFunction);
    return pError;
}
}  // namespace ZTSTD

// Inside catch (...): traces twice; the caller owns the result.
#define ZTSTD_TRACE_CAUGHT_TWICE(level, module, fn) ZTSTD::TraceCaughtTwice(level, module, __FILE__, __LINE__, fn)

// catch (...) that traces twice and drops the error.
#define ZTSTD_CATCH_TRACE_TWICE(level, module, function)                                              \
    catch (...) {                                                                                     \
        ZTSTD::CPointer<ZTERR::Error> ztCaught_(ZTSTD_TRACE_CAUGHT_TWICE((level), (module), (function))); \
    }

// catch (...) that traces twice and raises the same error again.
#define ZTSTD_CATCH_TRACE_TWICE_RETHROW(level, module, function)                        \
    catch (...) {                                                                       \
        ZTERR_RethrowError(ZTSTD_TRACE_CAUGHT_TWICE((level), (module), (function)));    \
        throw;                                                                          \
    }
