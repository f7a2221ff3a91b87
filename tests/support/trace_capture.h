// Captures what reaches the process tracer while it lives: each trace call it
// accepts (with its arguments) and each finished line it writes (prefix
// included).
#pragma once

#include <cstring>
#include <cwctype>
#include <mutex>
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
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Calls come before the tracer takes its lock, so from several threads at once.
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
        std::lock_guard<std::mutex> lock(m_callsMutex);
        m_vecCalls.push_back(std::move(t));
    }
    // Lines are written under the tracer's lock.
    void OnLine(int nWriteLevel, const wchar_t* szwLine) override {
        m_vecLines.emplace_back(szwLine);
        m_vecWriteLevels.push_back(nWriteLevel);
    }

    // The captured calls whose format begins with the given text.
    std::vector<CapturedTrace> StartingWith(const wchar_t* szwPrefix) const {
        std::vector<CapturedTrace> result;
        for (const CapturedTrace& t : m_vecCalls)
            if (t.wstrFormat.rfind(szwPrefix, 0) == 0)
                result.push_back(t);
        return result;
    }

    std::vector<CapturedTrace> m_vecCalls;
    std::vector<std::wstring> m_vecLines;
    std::vector<int> m_vecWriteLevels;

private:
    std::mutex m_callsMutex;
};

// The length of a well-formed prefix "dd.mm.yyyy hh:mm:ss.mmm PID.TID Ln MODULE: ",
// or 0 when the line does not start with one.
inline size_t TracePrefixLength(const std::wstring& wstrLine) {
    const wchar_t* kShape = L"99.99.9999 99:99:99.999 HHHHHHHH.HHHHHHHH L";
    size_t i = 0;
    for (; kShape[i]; ++i) {
        if (i >= wstrLine.size())
            return 0;
        const wchar_t c = wstrLine[i];
        const wchar_t s = kShape[i];
        const bool bOk = s == L'9' ? (c >= L'0' && c <= L'9')
                       : s == L'H' ? ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))
                                   : c == s;
        if (!bOk)
            return 0;
    }
    const size_t nDigits = i;
    while (i < wstrLine.size() && iswdigit(wstrLine[i]))
        ++i;
    if (i == nDigits || i >= wstrLine.size() || wstrLine[i] != L' ')
        return 0;
    const size_t nColon = wstrLine.find(L": ", i + 1);
    if (nColon == std::wstring::npos || nColon - (i + 1) < 6)
        return 0;
    return nColon + 2;
}

inline std::wstring TextAfterPrefix(const std::wstring& wstrLine) {
    const size_t n = TracePrefixLength(wstrLine);
    return n ? wstrLine.substr(n) : L"<no prefix>" + wstrLine;
}
