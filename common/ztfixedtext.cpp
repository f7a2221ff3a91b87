/*
 * Builds text in place, with every append ending in the single-character one, which alone checks
 * the space and writes the terminator. Once the buffer is full all later characters are refused
 * too, so the result is always an unbroken beginning of the full text.
 */
#include "common/ztfixedtext.h"

namespace ZTDUMPER {

FixedText::FixedText(wchar_t* pBuffer, size_t nCapacity) : m_pBuffer(pBuffer), m_nCapacity(nCapacity) {
    // With capacity 0 the buffer is never touched and every character counts as cut.
    if (m_nCapacity)
        m_pBuffer[0] = L'\0';
}

FixedText& FixedText::Append(wchar_t ch) {
    // One place stays free for the terminator: capacity 4 holds three characters.
    if (m_nLength + 1 >= m_nCapacity) {
        m_bCut = true;
        return *this;
    }
    m_pBuffer[m_nLength++] = ch;
    m_pBuffer[m_nLength] = L'\0';
    return *this;
}

FixedText& FixedText::Append(const wchar_t* szwText) {
    for (; szwText && *szwText; ++szwText)
        Append(*szwText);
    return *this;
}

FixedText& FixedText::AppendDecimal(unsigned long long nValue) {
    wchar_t szwDigits[24];
    size_t n = 0;
    // Digits come out lowest first and are appended backwards; the loop runs at least once, so 0
    // gives one digit.
    do {
        szwDigits[n++] = static_cast<wchar_t>(L'0' + nValue % 10);
        nValue /= 10;
    } while (nValue);
    while (n)
        Append(szwDigits[--n]);
    return *this;
}

FixedText& FixedText::AppendHex(unsigned long nValue) {
    static const wchar_t s_szwDigits[] = L"0123456789ABCDEF";
    wchar_t szwDigits[12];
    size_t n = 0;
    do {
        szwDigits[n++] = s_szwDigits[nValue & 0xF];
        nValue >>= 4;
    } while (nValue);
    while (n)
        Append(szwDigits[--n]);
    return *this;
}

namespace {
template <class Out>
void Quote(const wchar_t* szwText, Out out) {
    out(L'"');
    size_t nBackslashes = 0;
    for (const wchar_t* p = szwText ? szwText : L""; ; ++p) {
        if (*p == L'\\') {
            ++nBackslashes;
            continue;
        }
        if (*p == L'\0') {
            // Doubled, so the closing quote stays a quote.
            for (size_t i = 0; i < 2 * nBackslashes; ++i)
                out(L'\\');
            break;
        }
        if (*p == L'"') {
            for (size_t i = 0; i < 2 * nBackslashes + 1; ++i)
                out(L'\\');
        } else {
            for (size_t i = 0; i < nBackslashes; ++i)
                out(L'\\');
        }
        nBackslashes = 0;
        out(*p);
    }
    out(L'"');
}
}  // namespace

FixedText& FixedText::AppendQuoted(const wchar_t* szwText) {
    Quote(szwText, [this](wchar_t ch) { Append(ch); });
    return *this;
}

size_t FixedText::QuotedLength(const wchar_t* szwText) {
    size_t n = 0;
    Quote(szwText, [&n](wchar_t) { ++n; });
    return n;
}

}  // namespace ZTDUMPER
