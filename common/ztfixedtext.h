// Text built in a caller's fixed buffer: the crash path may not touch a heap,
// so its names and command lines are assembled here instead of in strings.
#pragma once

#include <cstddef>

namespace ZTDUMPER {

class FixedText {
public:
    // The buffer holds nCapacity characters, the terminator included.
    FixedText(wchar_t* pBuffer, size_t nCapacity);

    // Each append cuts what does not fit and marks the text as cut.
    FixedText& Append(const wchar_t* szwText);
    FixedText& Append(wchar_t ch);
    FixedText& AppendDecimal(unsigned long long nValue);
    FixedText& AppendHex(unsigned long nValue);
    // One argument by the command-line rules of the run time: in double
    // quotes, backslashes before a quote (and before the closing quote)
    // doubled, the quote itself escaped.
    FixedText& AppendQuoted(const wchar_t* szwText);

    const wchar_t* Get() const { return m_pBuffer; }
    size_t Length() const { return m_nLength; }
    bool IsCut() const { return m_bCut; }
    // Characters AppendQuoted would add.
    static size_t QuotedLength(const wchar_t* szwText);

private:
    wchar_t* m_pBuffer;
    size_t m_nCapacity;
    size_t m_nLength = 0;
    bool m_bCut = false;
};

}  // namespace ZTDUMPER
