// One flag storage operation that answers false on any failure, the failure
// traced twice as raised from the caller's line.
#pragma once

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"
#include "std/trc/trace.h"

namespace ZTSTD {

template <class F>
bool FlagOpOrFalse(const char* szFile, int nLine, const char* szFunction, F&& fn) {
    try {
        return fn();
    } catch (...) {
        CPointer<ZTERR::Error> pCaught(TraceCaughtTwice(5, L"ZTFLAGS", szFile, nLine, szFunction));
    }
    return false;
}

// The same for an operation on one flag, which first traces its qualified
// name and the flag's at level 5.
template <class F>
bool FlagOpOrFalse(const char* szFile, int nLine, const char* szFunction, const wchar_t* szwName, F&& fn) {
    ZTSTDTRC::Trace(5, L"ZTFLAGS", L"%hs(%ls)", szFunction, szwName);
    return FlagOpOrFalse(szFile, nLine, szFunction, fn);
}

}  // namespace ZTSTD

#define ZTFLAGS_OP_OR_FALSE(function, ...) ZTSTD::FlagOpOrFalse(__FILE__, __LINE__, (function), __VA_ARGS__)
