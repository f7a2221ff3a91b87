// Catch sites: whatever was caught becomes a framework error.
#pragma once

#include "std/base/cpointer.h"
#include "std/err/errapi.h"

// Call inside catch (...): a framework error goes on as it is (a null one
// becomes "ZTSTD" 1183), a std::exception becomes 1182 with its what(),
// anything else 1225. The new error carries the given file and line. The
// caller owns the returned reference; never null.
ZTERR::Error* ZTERR_ConvertCaughtException(const char* szFile, int nLine);

// catch (...) storing the converted error into a CPointer<ZTERR::Error>.
#define ZTERR_CATCH(ptr) \
    catch (...) { (ptr).Attach(ZTERR_ConvertCaughtException(__FILE__, __LINE__)); }

// catch (...) tracing the converted error as caught, then dropping it.
#define ZTERR_CATCH_TRACE(level, module, function)                                          \
    catch (...) {                                                                           \
        ZTSTD::CPointer<ZTERR::Error> ztCaught_(ZTERR_ConvertCaughtException(__FILE__, __LINE__)); \
        ZTERR_TraceCaughtError((level), ztCaught_, (module), __FILE__, __LINE__, (function)); \
    }

// catch (...) tracing the converted error as caught and raising it again.
#define ZTERR_CATCH_TRACE_RETHROW(level, module, function)                                  \
    catch (...) {                                                                           \
        ZTERR::Error* ztCaught_ = ZTERR_ConvertCaughtException(__FILE__, __LINE__);         \
        ZTERR_TraceCaughtError((level), ztCaught_, (module), __FILE__, __LINE__, (function)); \
        ZTERR_RethrowError(ztCaught_);                                                      \
    }
