// The buffers one trace line is built in: the line buffer and, for a line
// longer than it, the overflow buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <vector>

namespace ZTSTDTRC {

class TraceLineBuffer {
public:
    static constexpr size_t kLineStart = 256;
    static constexpr size_t kLineStep = 128;
    static constexpr size_t kLineMax = 4096;        // 4095 characters and the terminator
    static constexpr size_t kOverflowStep = 50000;
    static constexpr size_t kOverflowMax = 500000;  // 499999 characters and the terminator

    // Formats one piece (a wide printf format) at the end of the line.
    void AppendFormat(const wchar_t* szwFormat, ...);
    void AppendFormatV(const wchar_t* szwFormat, va_list args);
    // Appends literal text.
    void Append(const wchar_t* pText, size_t nChars);

    bool InOverflow() const { return m_bOverflow; }
    wchar_t* Text() { return m_bOverflow ? m_vecOverflow.data() : m_vecLine.data(); }
    size_t Length() const { return m_bOverflow ? m_nOverflowLen : m_nLineLen; }

    // Ends the line: the overflow buffer is freed, the line buffer keeps its
    // allocation for the next line.
    void Reset();

private:
    void StartOverflow();
    bool AppendOverflowV(const wchar_t* szwFormat, va_list args);

    std::vector<wchar_t> m_vecLine;
    size_t m_nLineLen = 0;
    std::vector<wchar_t> m_vecOverflow;
    size_t m_nOverflowLen = 0;
    bool m_bOverflow = false;
};

}  // namespace ZTSTDTRC
