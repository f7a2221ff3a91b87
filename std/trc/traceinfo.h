// The process tracer. This is the seam the tracing module replaces: it
// decides levels and hands every call to an installed line sink, and writes
// nothing itself.
#pragma once

#include <atomic>

#include "std/trc/traceargs.h"

namespace ZTSTD {

// Receives each trace call the tracer accepts (tests install one).
class TraceLineSink {
public:
    virtual void OnTrace(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat,
                         const ZTSTDTRC::TraceArgs& args) = 0;
    virtual void OnFlush() {}

protected:
    ~TraceLineSink() = default;
};

class TraceInfo {
public:
    // The level in force for the module; found is set when it came from a
    // per-module entry (the seam has none).
    int GetModuleLevel(const wchar_t* szwModule, bool& bFound);
    // Never throws.
    void Write(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, ZTSTDTRC::TraceArgs& args);
    void Flush();
    void StartTraceFile(int nLevel, const wchar_t* szwFileName);

    // Seam controls: the level in force and the sink (null removes it).
    void SetLevelInForce(int nLevel) { m_nLevel.store(nLevel); }
    void SetLineSink(TraceLineSink* pSink) { m_pSink.store(pSink); }

private:
    std::atomic<int> m_nLevel{0};
    std::atomic<TraceLineSink*> m_pSink{nullptr};
};

}  // namespace ZTSTD

// The process tracer; null before it exists and after it is gone.
ZTSTD::TraceInfo* ZTSTD_GetProcessTracer();
