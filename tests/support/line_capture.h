// Collects the finished lines the process tracer writes, prefix included.
#pragma once

#include <cwctype>
#include <string>
#include <vector>

#include "std/trc/traceinfo.h"

// Registers itself as the process tracer's line sink while it lives and keeps each finished line
// and its write level at the same index of two vectors. The functions below check a kept line's
// prefix and strip it. The destructor clears the sink and sets level 0 whatever was in force
// before, so captures must not overlap.
class LineCapture : public ZTSTD::TraceLineSink {
public:
    explicit LineCapture(int nLevelInForce) {
        ZTSTD_GetProcessTracer()->SetLevelInForce(nLevelInForce);
        ZTSTD_GetProcessTracer()->SetLineSink(this);
    }
    ~LineCapture() {
        ZTSTD_GetProcessTracer()->SetLineSink(nullptr);
        ZTSTD_GetProcessTracer()->SetLevelInForce(0);
    }
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

    void OnTrace(int, const wchar_t*, const wchar_t*, const ZTSTDTRC::TraceArgs&) override {}
    void OnLine(int nWriteLevel, const wchar_t* szwLine) override {
        m_vecLines.emplace_back(szwLine);
        m_vecWriteLevels.push_back(nWriteLevel);
    }

    std::vector<std::wstring> m_vecLines;
    std::vector<int> m_vecWriteLevels;
};

// The length of a well-formed prefix "dd.mm.yyyy hh:mm:ss.mmm PID.TID Ln MODULE: ",
// or 0 when the line does not start with one.
inline size_t TracePrefixLength(const std::wstring& wstrLine) {
    // 9 stands for a decimal digit and H for an upper-case hex digit; other characters must match
    // exactly.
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
    // The first colon and space end the module, so later ones stay in the text. With level digit 1
    // at index 43 and a six-character module at 45, the colon is at 51 and the result is 53.
    const size_t nColon = wstrLine.find(L": ", i + 1);
    if (nColon == std::wstring::npos || nColon - (i + 1) < 6)
        return 0;
    return nColon + 2;
}

inline std::wstring TextAfterPrefix(const std::wstring& wstrLine) {
    const size_t n = TracePrefixLength(wstrLine);
    // The marker makes a comparison with the expected text fail and show the whole line.
    return n ? wstrLine.substr(n) : L"<no prefix>" + wstrLine;
}
