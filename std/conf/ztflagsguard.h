// One flag storage operation that answers false on any failure, the failure
// traced twice as raised from the caller's line.
#pragma once

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"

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

}  // namespace ZTSTD

#define ZTFLAGS_OP_OR_FALSE(function, ...) ZTSTD::FlagOpOrFalse(__FILE__, __LINE__, (function), __VA_ARGS__)
