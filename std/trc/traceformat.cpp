/*
 * Expands a printf-like wide format into the trace line and checks the recorded kind of an
 * argument before its value is read. InterpretFormat splits the format into literal runs for
 * CopyLiteral and conversions for Convert. Convert parses flags, width, precision and size into a
 * Spec; a converter then takes the argument, and Emit rebuilds the conversion text for
 * AppendFormat. The cursor in TraceArgs is shared by these steps, so stars and values must be
 * taken in format order. Errors found here leave as TraceError.
 */
#include "std/trc/traceformat.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "std/trc/traceerror.h"

namespace ZTSTDTRC {

namespace {

// TraceError keeps only the pointer, so the text must be a string literal or have static storage.
#define TRACE_RAISE(text) throw TraceError(text, __FILE_NAME__, __LINE__)
#define TRACING_TEXT(text) "[TRACING] " text
#define TRACE_FAIL(text) TRACE_RAISE(TRACING_TEXT(text))

constexpr size_t kScratchChars = 1024;

// Literal text goes through the scratch buffer; a CR or LF becomes one blank
// and the control characters and blanks after it are dropped.
void CopyLiteral(TraceLineBuffer& line, const wchar_t* pBegin, const wchar_t* pEnd) {
    wchar_t scratch[kScratchChars];
    size_t nUsed = 0;
    // The state is local to one call, so a line break just before a conversion does not swallow
    // blanks that the converted value starts with.
    bool bSkipping = false;
    for (const wchar_t* p = pBegin; p < pEnd; ++p) {
        wchar_t c = *p;
        // Only the first CR or LF of a run turns into a blank: a, CR, LF, tab, b becomes a, blank,
        // b. A tab with no line break before it is kept.
        if (c == L'\r' || c == L'\n') {
            if (bSkipping)
                continue;
            bSkipping = true;
            c = L' ';
        } else if (bSkipping && c >= 1 && c <= 32) {
            continue;
        } else {
            bSkipping = false;
        }
        scratch[nUsed++] = c;
        // A literal of 1500 characters goes out as 1023 and then 477; the last slot is not filled.
        if (nUsed == kScratchChars - 1) {
            line.Append(scratch, nUsed);
            nUsed = 0;
        }
    }
    if (nUsed)
        line.Append(scratch, nUsed);
}

// Each text starts zeroed and so stays terminated; an empty one adds nothing in Rebuild. flags has
// room for the five distinct flags and a terminator, and size points at a literal.
struct Spec {
    wchar_t flags[6] = {};
    wchar_t width[8] = {};
    wchar_t precision[8] = {};
    const wchar_t* size = L"";
};

// The next argument; its kind code must be one the descriptors know.
size_t TakeIndex(TraceArgs& args) {
    if (args.m_nIndex >= args.m_nSize)
        TRACE_RAISE("m_nIndex < m_nSize");
    const int32_t nKind = args.Kind(args.m_nIndex);
    if (nKind < TK_INT32 || nKind > TK_PTR)
        TRACE_FAIL("Impossible type conversion");
    return args.m_nIndex++;
}

// A "*" argument as a signed 32-bit count.
bool TakeStarValue(TraceArgs& args, int32_t& nValue) {
    const size_t i = TakeIndex(args);
    switch (args.Kind(i)) {
        case TK_INT32: nValue = args.Value<int32_t>(i); return true;
        case TK_UINT32: nValue = static_cast<int32_t>(args.Value<uint32_t>(i)); return true;
        default: return false;
    }
}

// A run of at most nine decimal digits; false when there is none.
bool ReadNumber(const wchar_t*& p, int32_t& nValue) {
    const wchar_t* pStart = p;
    nValue = 0;
    while (*p >= L'0' && *p <= L'9') {
        // Nine digits give at most 999999999, which fits an int32_t, so the sum cannot overflow; a
        // tenth digit raises.
        if (p - pStart == 9)
            TRACE_FAIL("Too long number in a format string sub-specifier");
        nValue = nValue * 10 + (*p - L'0');
        ++p;
    }
    return p != pStart;
}

// Keeps later reads in bounds: once *p is known not to be the terminator, p[1] is at worst the
// terminator.
void CheckNotEnd(const wchar_t* p) {
    if (!*p)
        TRACE_FAIL("Unexpected end of format string");
}

// A width or a precision: its errors, its bound and how it is written again.
struct SubSpecifier {
    const char* szInvalidStar;  // a "*" argument of the wrong kind
    const char* szTooLarge;
    int32_t nLimit;             // the first value refused
    const wchar_t* szwFormat;
    int nMaxChars;              // of the rewritten text
    bool bDigitsRequired;       // else no digits mean none
};

constexpr SubSpecifier kWidth = {TRACING_TEXT("Invalid <width> sub-specifier"),
                                 TRACING_TEXT("The <width> sub-specifier is too large"), 200, L"%u", 4, false};
// Precisions up to 39 pass and are written with their point, as .39. A point with neither digits
// nor a star is refused, so %.f raises.
constexpr SubSpecifier kPrecision = {TRACING_TEXT("Invalid <precision> sub-specifier"),
                                     TRACING_TEXT("The <precision> sub-specifier is too large"), 40, L".%u", 3, true};

// "*" takes the next argument, else a run of digits; -1 means none.
void ParseSubSpecifier(const wchar_t*& p, TraceArgs& args, const SubSpecifier& part, wchar_t (&szwText)[8]) {
    int32_t nValue = -1;
    if (*p == L'*') {
        ++p;
        if (!TakeStarValue(args, nValue))
            TRACE_RAISE(part.szInvalidStar);
    } else if (!ReadNumber(p, nValue)) {
        if (part.bDigitsRequired)
            TRACE_RAISE(part.szTooLarge);
        nValue = -1;
    }
    // A star value of -1 equals the marker for none, so the part is left out.
    if (nValue != -1) {
        if (nValue >= part.nLimit)
            TRACE_RAISE(part.szTooLarge);
        // Other negative star values pass the limit test but print as large unsigned numbers: -5
        // becomes 4294967291, which does not fit eight characters, so the count comes back
        // negative and the format is refused.
        const int n = _snwprintf(szwText, 8, part.szwFormat, static_cast<unsigned>(nValue));
        if (n < 1 || n > part.nMaxChars)
            TRACE_FAIL("Invalid format string");
    }
    CheckNotEnd(p);
}

void ParseWidth(const wchar_t*& p, TraceArgs& args, Spec& spec) { ParseSubSpecifier(p, args, kWidth, spec.width); }

void ParsePrecision(const wchar_t*& p, TraceArgs& args, Spec& spec) {
    if (*p != L'.')
        return;
    ++p;
    CheckNotEnd(p);
    ParseSubSpecifier(p, args, kPrecision, spec.precision);
}

// I64 becomes ll and I32 becomes empty, so the converters compare against one spelling only. With
// no size prefix, spec.size stays empty.
void ParseSize(const wchar_t*& p, Spec& spec) {
    if (*p == L'I') {
        ++p;
        CheckNotEnd(p);
        if (*p == L'6') {
            if (p[1] != L'4')
                TRACE_FAIL("Unexpected character: %I64 is expected");
            spec.size = L"ll";
            p += 2;
        } else if (*p == L'3') {
            if (p[1] != L'2')
                TRACE_FAIL("Unexpected character: %I32 is expected");
            spec.size = L"";
            p += 2;
        } else {
            TRACE_FAIL("Unexpected character: either %I64 or %I32 are expected");
        }
    } else if (*p == L'h' || *p == L'l') {
        const bool bDouble = p[1] == *p;
        spec.size = *p == L'h' ? (bDouble ? L"hh" : L"h") : (bDouble ? L"ll" : L"l");
        p += bDouble ? 2 : 1;
    } else if (*p == L'j' || *p == L'z' || *p == L't' || *p == L'L') {
        spec.size = *p == L'j' ? L"j" : *p == L'z' ? L"z" : *p == L't' ? L"t" : L"L";
        ++p;
    }
    CheckNotEnd(p);
}

bool SizeIs(const Spec& spec, const wchar_t* szw) { return wcscmp(spec.size, szw) == 0; }

// "%", flags, width, precision, size and conversion; at most 19 characters.
void Rebuild(wchar_t* pOut, const Spec& spec, const wchar_t* szwSize, wchar_t cConv) {
    // Five flags, three width, three precision and two size characters plus the percent sign and
    // the conversion letter make 15, so the bound of 19 is not reached by a parsed Spec and fits
    // the callers' 24-character buffers.
    size_t n = 0;
    pOut[n++] = L'%';
    for (const wchar_t* part : {static_cast<const wchar_t*>(spec.flags), static_cast<const wchar_t*>(spec.width),
                                static_cast<const wchar_t*>(spec.precision), szwSize})
        for (const wchar_t* p = part; *p; ++p) {
            if (n >= 19)
                TRACE_FAIL("Invalid format string");
            pOut[n++] = *p;
        }
    if (n >= 19)
        TRACE_FAIL("Invalid format string");
    pOut[n++] = cConv;
    pOut[n] = L'\0';
}

// Rebuilds the conversion text and formats the value with it.
template <class V>
void Emit(TraceLineBuffer& line, const Spec& spec, const wchar_t* szwSize, wchar_t cConv, V value) {
    wchar_t rebuilt[24];
    Rebuild(rebuilt, spec, szwSize, cConv);
    line.AppendFormat(rebuilt, value);
}

void EmitPercent(TraceLineBuffer& line, const Spec& spec) {
    wchar_t rebuilt[24];
    Rebuild(rebuilt, spec, spec.size, L'%');
    line.AppendFormat(rebuilt);
}

void ConvertInteger(TraceLineBuffer& line, Spec& spec, wchar_t cConv, TraceArgs& args) {
    if (SizeIs(spec, L"L"))
        spec.size = L"";
    const size_t i = TakeIndex(args);
    const int32_t nKind = args.Kind(i);
    if (SizeIs(spec, L"ll")) {
        // A 32-bit argument under ll is refused rather than widened, so %lld with an int raises.
        if (nKind != TK_INT64_ALT && nKind != TK_INT64)
            TRACE_FAIL("Argument does not correspond to the <specifier> character");
        Emit(line, spec, L"ll", cConv, args.Value<uint64_t>(i));
        return;
    }
    // j would read 64 bits from a 32-bit value; like z and t it is dropped.
    if (SizeIs(spec, L"z") || SizeIs(spec, L"t") || SizeIs(spec, L"j"))
        spec.size = L"";
    // From here on only 32 bits are passed: a 64-bit argument of 0x100000005 under %d prints 5.
    uint32_t nValue = 0;
    switch (nKind) {
        case TK_INT32: nValue = static_cast<uint32_t>(args.Value<int32_t>(i)); break;
        case TK_UINT32: nValue = args.Value<uint32_t>(i); break;
        case TK_INT64_ALT:
        case TK_INT64: nValue = static_cast<uint32_t>(args.Value<uint64_t>(i)); break;
        case TK_UINT8: nValue = args.Value<uint8_t>(i); break;
        // A pointer under an integer conversion keeps its full width by switching to p; the size
        // and letter asked for are dropped.
        case TK_PTR: Emit(line, spec, L"", L'p', args.Value<const void*>(i)); return;
        default: TRACE_FAIL("Argument does not correspond to the <specifier> character");
    }
    Emit(line, spec, spec.size, cConv, nValue);
}

void ConvertDouble(TraceLineBuffer& line, Spec& spec, wchar_t cConv, TraceArgs& args) {
    if (SizeIs(spec, L"L"))
        TRACE_FAIL("Type 'long double' isn't supported");
    const size_t i = TakeIndex(args);
    if (args.Kind(i) != TK_DOUBLE)
        TRACE_FAIL("Argument of type 'double' is expected");
    // The size is left empty whatever the format said, so %lf goes out as %f.
    Emit(line, spec, L"", cConv, args.Value<double>(i));
}

void ConvertChar(TraceLineBuffer& line, Spec& spec, TraceArgs& args) {
    const size_t i = TakeIndex(args);
    switch (args.Kind(i)) {
        // The kind of the argument, not the size in the format, picks h or l, so %c and %C act
        // alike. The step through unsigned char keeps the byte 0xE9 at 233 instead of a negative
        // int.
        case TK_CHAR: Emit(line, spec, L"h", L'c', static_cast<int>(static_cast<unsigned char>(args.Value<char>(i)))); return;
        case TK_WCHAR: Emit(line, spec, L"l", L'c', static_cast<int>(args.Value<wchar_t>(i))); return;
        default: TRACE_FAIL("Argument does not correspond to the <specifier> character");
    }
}

void ConvertString(TraceLineBuffer& line, Spec& spec, TraceArgs& args) {
    const size_t i = TakeIndex(args);
    switch (args.Kind(i)) {
        case TK_STR: Emit(line, spec, L"h", L's', args.Value<const char*>(i)); return;
        case TK_WSTR: Emit(line, spec, L"l", L's', args.Value<const wchar_t*>(i)); return;
        case TK_PTR: TRACE_FAIL("Argument does not correspond to the <specifier> character");
        default: TRACE_FAIL("Argument of pointer type is expected");
    }
}

void ConvertPointer(TraceLineBuffer& line, Spec& spec, TraceArgs& args) {
    const size_t i = TakeIndex(args);
    switch (args.Kind(i)) {
        case TK_PTR: Emit(line, spec, L"", L'p', args.Value<const void*>(i)); return;
        case TK_STR:
        case TK_WSTR: TRACE_FAIL("Argument does not correspond to the <specifier> character");
        default: TRACE_FAIL("Argument of pointer type is expected");
    }
}

// One conversion, p just after its "%"; returns where the format goes on.
const wchar_t* Convert(TraceLineBuffer& line, const wchar_t* p, TraceArgs& args) {
    CheckNotEnd(p);
    Spec spec;
    size_t nFlags = 0;
    // wcschr also finds the terminator, so *p is tested first or the loop would run past the end.
    // Repeated flags are stored once, which keeps them within the six slots.
    while (*p && wcschr(L"-+ #0", *p)) {
        if (!wcschr(spec.flags, *p))
            spec.flags[nFlags++] = *p;
        ++p;
    }
    CheckNotEnd(p);
    // These calls take arguments, so their order matters: in %*.*f the width takes the first, the
    // precision the second and the value the third.
    ParseWidth(p, args, spec);
    ParsePrecision(p, args, spec);
    ParseSize(p, spec);
    const wchar_t cConv = *p++;
    switch (cConv) {
        case L'%': EmitPercent(line, spec); break;
        case L'd': case L'i': case L'o': case L'u': case L'x': case L'X': ConvertInteger(line, spec, cConv, args); break;
        case L'a': case L'A': case L'e': case L'E': case L'f': case L'F': case L'g': case L'G':
            ConvertDouble(line, spec, cConv, args);
            break;
        case L'c': case L'C': ConvertChar(line, spec, args); break;
        case L's': case L'S': ConvertString(line, spec, args); break;
        case L'p': ConvertPointer(line, spec, args); break;
        case L'n': TRACE_FAIL("Specifier %n isn't supported");
        default: TRACE_FAIL("Unknown <specifier> character");
    }
    return p;
}

}  // namespace

// szwFormat must be a terminated string. Each pass handles one literal run and one conversion;
// arguments left over at the end are not reported.
void InterpretFormat(TraceLineBuffer& line, const wchar_t* szwFormat, TraceArgs& args) {
    const wchar_t* p = szwFormat;
    for (;;) {
        const wchar_t* pPercent = wcschr(p, L'%');
        if (!pPercent) {
            CopyLiteral(line, p, p + wcslen(p));
            return;
        }
        CopyLiteral(line, p, pPercent);
        // Convert returns the place after the conversion letter, so the second percent sign of %%
        // is not taken for a new start.
        p = Convert(line, pPercent + 1, args);
    }
}

}  // namespace ZTSTDTRC
