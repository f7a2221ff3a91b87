// The tracer seam: levels and a line sink, no file.
#include "std/trc/traceinfo.h"

namespace ZTSTD {

int TraceInfo::GetModuleLevel(const wchar_t* /*szwModule*/, bool& bFound) {
    bFound = false;
    return m_nLevel.load(std::memory_order_relaxed);
}

void TraceInfo::Write(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, ZTSTDTRC::TraceArgs& args) {
    bool bFound = false;
    if (GetModuleLevel(szwModule, bFound) < nLevel)
        return;
    TraceLineSink* pSink = m_pSink.load();
    if (!pSink)
        return;
    try {
        pSink->OnTrace(nLevel, szwModule ? szwModule : L"", szwFormat ? szwFormat : L"", args);
    } catch (...) {
        // A trace call never fails toward its caller.
    }
}

void TraceInfo::Flush() {
    if (TraceLineSink* pSink = m_pSink.load())
        pSink->OnFlush();
}

void TraceInfo::StartTraceFile(int nLevel, const wchar_t* /*szwFileName*/) { m_nLevel.store(nLevel); }

}  // namespace ZTSTD

namespace {
ZTSTD::TraceInfo* g_pProcessTracer = nullptr;

// Exists before the framework's other static objects and after them.
struct ProcessTracerHolder {
    ProcessTracerHolder() { g_pProcessTracer = new ZTSTD::TraceInfo; }
    ~ProcessTracerHolder() {
        ZTSTD::TraceInfo* p = g_pProcessTracer;
        g_pProcessTracer = nullptr;
        delete p;
    }
};
ProcessTracerHolder g_processTracerHolder __attribute__((init_priority(1001)));
}  // namespace

ZTSTD::TraceInfo* ZTSTD_GetProcessTracer() { return g_pProcessTracer; }
