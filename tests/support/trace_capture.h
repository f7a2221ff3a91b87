// Captures the trace calls that reach the process tracer.
#pragma once

#include <string>
#include <vector>

#include "std/trc/traceinfo.h"

struct CapturedTrace {
    int nLevel;
    std::wstring wstrModule;
    std::wstring wstrFormat;
    std::vector<int> vecKinds;
    std::vector<unsigned long long> vecNumbers;  // integers, 0 for others
    std::vector<std::wstring> vecTexts;          // strings, empty for others
};

class TraceCapture : public ZTSTD::TraceLineSink {
public:
    explicit TraceCapture(int nLevelInForce) {
        ZTSTD_GetProcessTracer()->SetLevelInForce(nLevelInForce);
        ZTSTD_GetProcessTracer()->SetLineSink(this);
    }
    ~TraceCapture() {
        ZTSTD_GetProcessTracer()->SetLineSink(nullptr);
        ZTSTD_GetProcessTracer()->SetLevelInForce(0);
    }

    void OnTrace(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat,
                 const ZTSTDTRC::TraceArgs& args) override {
        CapturedTrace t{nLevel, szwModule, szwFormat, {}, {}, {}};
        for (size_t i = 0; i < args.m_nSize; ++i) {
            const int nKind = args.Kind(i);
            t.vecKinds.push_back(nKind);
            unsigned long long n = 0;
            std::wstring text;
            switch (nKind) {
                case ZTSTDTRC::TK_INT32: n = static_cast<unsigned long long>(args.Value<int32_t>(i)); break;
                case ZTSTDTRC::TK_UINT32: n = args.Value<uint32_t>(i); break;
                case ZTSTDTRC::TK_INT64: n = args.Value<uint64_t>(i); break;
                case ZTSTDTRC::TK_STR: {
                    const char* s = args.Value<const char*>(i);
                    text = s ? std::wstring(s, s + strlen(s)) : L"(null)";
                    break;
                }
                case ZTSTDTRC::TK_WSTR: {
                    const wchar_t* s = args.Value<const wchar_t*>(i);
                    text = s ? s : L"(null)";
                    break;
                }
                default: break;
            }
            t.vecNumbers.push_back(n);
            t.vecTexts.push_back(text);
        }
        m_vecLines.push_back(std::move(t));
    }

    // The captured calls whose format begins with the given text.
    std::vector<CapturedTrace> StartingWith(const wchar_t* szwPrefix) const {
        std::vector<CapturedTrace> result;
        for (const CapturedTrace& t : m_vecLines)
            if (t.wstrFormat.rfind(szwPrefix, 0) == 0)
                result.push_back(t);
        return result;
    }

    std::vector<CapturedTrace> m_vecLines;
};
