/*
 * Builds one trace line piece by piece in a small buffer that grows in steps, and moves the whole
 * line to a much larger buffer once it no longer fits under the first cap. From then until Reset,
 * both formatted and literal pieces go to the large buffer alone. Room calculations hold back one
 * slot for the terminator, and a formatted piece that does not fit is formatted again from its
 * start after the buffer has grown.
 */
#include "std/trc/tracelinebuf.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace ZTSTDTRC {

namespace {

// The room, in multiples of step, that holds nNeeded characters and a
// terminator, never above nMax.
size_t GrownCapacity(size_t nCapacity, size_t nNeeded, size_t nStep, size_t nMax) {
    // The + 1 is the terminator: 300 characters need 301 slots, so a capacity of 256 takes one
    // step of 128 to 384. The last step is clipped to nMax, so the result may still be too small
    // for the text.
    while (nCapacity < nNeeded + 1 && nCapacity < nMax)
        nCapacity = nCapacity + nStep < nMax ? nCapacity + nStep : nMax;
    return nCapacity;
}

// The characters the piece takes; -1 when it cannot be formatted.
int MeasureV(const wchar_t* szwFormat, va_list args) {
    va_list copy;
    // Formatting uses up a va_list, and callers measure and retry with the same args, so each pass
    // works on a copy.
    va_copy(copy, args);
    const int n = _vscwprintf(szwFormat, copy);
    va_end(copy);
    return n;
}

// Formats into dest (room for nRoom characters and a terminator); the count
// written, or -1 when the piece is longer (dest then holds its first nRoom).
int FormatInto(wchar_t* pDest, size_t nRoom, const wchar_t* szwFormat, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = _vsnwprintf(pDest, nRoom, szwFormat, copy);
    va_end(copy);
    // A count above nRoom would put the terminator outside the room, so it is treated as too long,
    // like a negative result. A count equal to nRoom is fine, as the terminator has its own slot.
    if (n < 0 || static_cast<size_t>(n) > nRoom)
        return -1;
    pDest[n] = L'\0';
    return n;
}

}  // namespace

void TraceLineBuffer::AppendFormat(const wchar_t* szwFormat, ...) {
    va_list args;
    va_start(args, szwFormat);
    AppendFormatV(szwFormat, args);
    va_end(args);
}

void TraceLineBuffer::AppendFormatV(const wchar_t* szwFormat, va_list args) {
    if (!m_bOverflow) {
        if (m_vecLine.empty())
            m_vecLine.resize(kLineStart);
        for (;;) {
            const size_t nRoom = m_vecLine.size() - m_nLineLen - 1;
            const int n = FormatInto(m_vecLine.data() + m_nLineLen, nRoom, szwFormat, args);
            if (n >= 0 && static_cast<size_t>(n) < nRoom + 1) {
                m_nLineLen += static_cast<size_t>(n);
                return;
            }
            m_vecLine[m_nLineLen] = L'\0';  // keep the text it had
            if (m_vecLine.size() >= kLineMax)
                break;
            const int nNeeded = MeasureV(szwFormat, args);
            // Without a measured length the buffer grows by guess: 256 asks for 384 characters,
            // and the terminator pushes that to 512.
            const size_t nWant = nNeeded < 0 ? m_vecLine.size() + kLineStep : m_nLineLen + static_cast<size_t>(nNeeded);
            const size_t nCapacity = GrownCapacity(m_vecLine.size(), nWant, kLineStep, kLineMax);
            m_vecLine.resize(nCapacity);
        }
        // The failed piece never counted towards m_nLineLen, so only the earlier text moves and
        // the piece is formatted again behind it.
        StartOverflow();
    }
    AppendOverflowV(szwFormat, args);
}

void TraceLineBuffer::Append(const wchar_t* pText, size_t nChars) {
    if (!m_bOverflow) {
        if (m_vecLine.empty())
            m_vecLine.resize(kLineStart);
        const size_t nCapacity = GrownCapacity(m_vecLine.size(), m_nLineLen + nChars, kLineStep, kLineMax);
        if (nCapacity > m_vecLine.size())
            m_vecLine.resize(nCapacity);
        // Strictly less keeps the terminator's slot: with 4000 characters and 200 more, 4200 is
        // not below 4096, so the line moves to the overflow buffer.
        if (m_nLineLen + nChars < m_vecLine.size()) {
            wmemcpy(m_vecLine.data() + m_nLineLen, pText, nChars);
            m_nLineLen += nChars;
            m_vecLine[m_nLineLen] = L'\0';
            return;
        }
        StartOverflow();
    }
    const size_t nCapacity = GrownCapacity(m_vecOverflow.size(), m_nOverflowLen + nChars, kOverflowStep, kOverflowMax);
    if (nCapacity > m_vecOverflow.size())
        m_vecOverflow.resize(nCapacity);
    const size_t nRoom = m_vecOverflow.size() - m_nOverflowLen - 1;
    const size_t nTake = nChars < nRoom ? nChars : nRoom;
    wmemcpy(m_vecOverflow.data() + m_nOverflowLen, pText, nTake);
    m_nOverflowLen += nTake;
    m_vecOverflow[m_nOverflowLen] = L'\0';
}

void TraceLineBuffer::StartOverflow() {
    m_bOverflow = true;
    // The zero fill also terminates the copied text. At most 4095 characters arrive from the line
    // buffer, so the first step of 50000 is enough.
    m_vecOverflow.assign(GrownCapacity(0, m_nLineLen, kOverflowStep, kOverflowMax), L'\0');
    wmemcpy(m_vecOverflow.data(), m_vecLine.data(), m_nLineLen);
    m_nOverflowLen = m_nLineLen;
}

bool TraceLineBuffer::AppendOverflowV(const wchar_t* szwFormat, va_list args) {
    for (;;) {
        const size_t nRoom = m_vecOverflow.size() - m_nOverflowLen - 1;
        if (nRoom == 0)
            return false;  // full: further pieces are dropped
        const int n = FormatInto(m_vecOverflow.data() + m_nOverflowLen, nRoom, szwFormat, args);
        if (n >= 0) {
            m_nOverflowLen += static_cast<size_t>(n);
            return true;
        }
        if (m_vecOverflow.size() >= kOverflowMax) {
            // Cut at the limit: the formatter left the piece's first nRoom characters.
            m_nOverflowLen = m_vecOverflow.size() - 1;
            m_vecOverflow[m_nOverflowLen] = L'\0';
            return true;
        }
        m_vecOverflow[m_nOverflowLen] = L'\0';
        const int nNeeded = MeasureV(szwFormat, args);
        const size_t nWant =
            nNeeded < 0 ? m_vecOverflow.size() + kOverflowStep : m_nOverflowLen + static_cast<size_t>(nNeeded);
        m_vecOverflow.resize(GrownCapacity(m_vecOverflow.size(), nWant, kOverflowStep, kOverflowMax));
    }
}

void TraceLineBuffer::Reset() {
    m_nLineLen = 0;
    if (!m_vecLine.empty())
        m_vecLine[0] = L'\0';
    if (m_bOverflow) {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<wchar_t>().swap(m_vecOverflow);
        m_nOverflowLen = 0;
        m_bOverflow = false;
    }
}

}  // namespace ZTSTDTRC
