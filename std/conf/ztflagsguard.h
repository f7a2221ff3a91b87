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

// The level-4 line of an integer load, in the width the flag was read at.
inline __int64 TraceLoadedFlag(const wchar_t* szwName, __int64 nResult) {
    ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%ls(%ls) -- 0x%llX", L"LoadFlag", szwName, static_cast<unsigned long long>(nResult));
    return nResult;
}
inline long TraceLoadedFlag(const wchar_t* szwName, long nResult) {
    ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%ls(%ls) -- 0x%X", L"LoadFlag", szwName, static_cast<unsigned>(nResult));
    return nResult;
}

}  // namespace ZTSTD

#define ZTFLAGS_OP_OR_FALSE(function, ...) ZTSTD::FlagOpOrFalse(__FILE__, __LINE__, (function), __VA_ARGS__)
