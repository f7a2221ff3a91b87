// Builds one trace line: prefix, interpreted format, folding, splitting.
#include <windows.h>

#include <cwchar>
#include <string>

#include "std/base/ztdecimal.h"
#include "std/base/zttime.h"
#include "std/trc/trace.h"
#include "std/trc/traceerror.h"
#include "std/trc/traceformat.h"
#include "std/trc/traceinfo.h"
#include "std/trc/tracelinebuf.h"
#include "std/trc/tracestream.h"

namespace {

// Guarded by the global trace lock; keeps its allocation between lines.
ZTSTDTRC::TraceLineBuffer& LineBuffer() {
    static ZTSTDTRC::TraceLineBuffer* s_pLine = new ZTSTDTRC::TraceLineBuffer;  // outlives every static
    return *s_pLine;
}

// Decimal digits, zero-padded to nWidth.
wchar_t* PutNumber(wchar_t* p, unsigned nValue, int nWidth) {
    wchar_t digits[12];
    int n = static_cast<int>(ZTSTD::ReversedDecimalDigits(nValue, digits));
    for (int i = n; i < nWidth; ++i)
        *p++ = L'0';
    while (n)
        *p++ = digits[--n];
    return p;
}

wchar_t* PutHex8(wchar_t* p, unsigned nValue) {
    for (int shift = 28; shift >= 0; shift -= 4)
        *p++ = L"0123456789ABCDEF"[(nValue >> shift) & 0xF];
    return p;
}

// "dd.mm.yyyy hh:mm:ss.mmm PPPPPPPP.TTTTTTTT L<level> <module in 6 columns>: "
void AppendPrefix(ZTSTDTRC::TraceLineBuffer& line, const SYSTEMTIME& st, int nLevel, const wchar_t* szwModule) {
    const size_t nModule = wcslen(szwModule);
    if (nLevel < 0 || nModule > 64) {
        line.AppendFormat(L"%02u.%02u.%04u %02u:%02u:%02u.%03u %08X.%08X L%d %6ls: ", st.wDay, st.wMonth, st.wYear,
                          st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, GetCurrentProcessId(),
                          GetCurrentThreadId(), nLevel, szwModule);
        return;
    }
    wchar_t buf[160];
    wchar_t* p = buf;
    p = PutNumber(p, st.wDay, 2);
    *p++ = L'.';
    p = PutNumber(p, st.wMonth, 2);
    *p++ = L'.';
    p = PutNumber(p, st.wYear, 4);
    *p++ = L' ';
    p = PutNumber(p, st.wHour, 2);
    *p++ = L':';
    p = PutNumber(p, st.wMinute, 2);
    *p++ = L':';
    p = PutNumber(p, st.wSecond, 2);
    *p++ = L'.';
    p = PutNumber(p, st.wMilliseconds, 3);
    *p++ = L' ';
    p = PutHex8(p, GetCurrentProcessId());
    *p++ = L'.';
    p = PutHex8(p, GetCurrentThreadId());
    *p++ = L' ';
    *p++ = L'L';
    p = PutNumber(p, static_cast<unsigned>(nLevel), 1);
    *p++ = L' ';
    for (size_t i = nModule; i < 6; ++i)
        *p++ = L' ';
    wmemcpy(p, szwModule, nModule);
    p += nModule;
    *p++ = L':';
    *p++ = L' ';
    line.Append(buf, static_cast<size_t>(p - buf));
}

void FoldLineBreaks(wchar_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] == L'\r' || p[i] == L'\n')
            p[i] = L' ';
}

}  // namespace

namespace ZTSTD {

void TraceInfo::Write(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, ZTSTDTRC::TraceArgs& args) {
    bool bFound = false;
    if (GetModuleLevel(szwModule, bFound) < nLevel)
        return;
    // A call from inside the engine on this thread is dropped: written now it
    // would land in the middle of the line in hand.
    if (ZTSTDTRC::ThreadHoldsTraceLock())
        return;
    if (TraceLineSink* pSink = m_pSink.load()) {
        try {
            pSink->OnTrace(nLevel, szwModule ? szwModule : L"", szwFormat ? szwFormat : L"", args);
        } catch (...) {
        }
    }
    TraceCriticalSection* pGlobal = ZTSTDTRC::GlobalTraceLock();
    if (!pGlobal)
        return;
    TraceCriticalSection::Guard guard(*pGlobal);
    const int nWriteLevel = bFound ? 0 : nLevel;
    const wchar_t* szwFormatText = szwFormat ? szwFormat : L"";
    ZTSTDTRC::TraceLineBuffer& line = LineBuffer();
    size_t nPrefix = 0;
    try {
        SYSTEMTIME st;
        GetLocalTimeMs(st);  // one clock reading for the whole time stamp
        AppendPrefix(line, st, nLevel, szwModule ? szwModule : L"");
        nPrefix = line.Length();
        ZTSTDTRC::InterpretFormat(line, szwFormatText, args);
    } catch (const ZTSTDTRC::TraceError& e) {
        line.AppendFormat(L"%hs; Format string: '%ls'; %hs@%d\n", e.what(), szwFormatText, e.File(), e.Line());
    } catch (...) {
        line.AppendFormat(L"<tracing error>\n");
    }
    try {
        FoldLineBreaks(line.Text(), line.Length());
        if (!line.InOverflow()) {
            WriteLine(nWriteLevel, line.Text());
        } else {
            // Each piece repeats the prefix and carries as much text as fills a line buffer.
            const wchar_t* pText = line.Text();
            const size_t nLength = line.Length();
            const size_t nChunk = ZTSTDTRC::TraceLineBuffer::kLineMax - 1 - nPrefix;
            std::wstring wstrPiece;
            for (size_t nPos = nPrefix; nPos < nLength; nPos += nChunk) {
                const size_t nTake = nLength - nPos < nChunk ? nLength - nPos : nChunk;
                wstrPiece.assign(pText, nPrefix);
                wstrPiece.append(pText + nPos, nTake);
                WriteLine(nWriteLevel, wstrPiece.c_str());
            }
        }
    } catch (...) {
        // A trace call never fails toward its caller.
    }
    line.Reset();
}

}  // namespace ZTSTD

namespace ZTSTDTRC {

void DefTracer::WriteTraceLine(const std::wstring& wstrLine) { Trace(m_nLevel, m_szwModule, L"%ls", wstrLine.c_str()); }

}  // namespace ZTSTDTRC
