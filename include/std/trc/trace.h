// The trace-call family: level test first, then typed descriptors to the tracer.
#pragma once

#include <tuple>
#include <utility>

#include "std/trc/traceargs.h"
#include "std/trc/traceinfo.h"

namespace ZTSTDTRC {

// Level test of a call site: true when the tracer would take the line.
inline bool IsTraceOn(int nLevel, const wchar_t* szwModule) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    if (!pTracer)
        return false;
    bool bFound = false;
    return pTracer->GetModuleLevel(szwModule, bFound) >= nLevel;
}

template <class... A>
void Trace(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, const A&... args) {
    ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer();
    if (!pTracer)
        return;
    bool bFound = false;
    if (pTracer->GetModuleLevel(szwModule, bFound) < nLevel)
        return;
    std::tuple<typename TraceStoreOf<A>::type...> values(static_cast<typename TraceStoreOf<A>::type>(args)...);
    static constexpr int32_t kinds[sizeof...(A) + 1] = {TraceStoreOf<A>::kind..., 0};
    const void* pointers[sizeof...(A) + 1] = {};
    std::apply([&pointers](const auto&... v) {
        size_t i = 0;
        ((pointers[i++] = &v), ...);
    }, values);
    TraceArgs list{kinds, pointers, sizeof...(A), 0};
    pTracer->Write(nLevel, szwModule, szwFormat, list);
}

// Named forms (one per list of conversions).
inline void Trace_hs_ls(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, const char* s1,
                        const wchar_t* s2) {
    Trace(nLevel, szwModule, szwFormat, s1, s2);
}
inline void Trace_ls_p(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, const wchar_t* s1,
                       const void* p) {
    Trace(nLevel, szwModule, szwFormat, s1, p);
}

}  // namespace ZTSTDTRC
