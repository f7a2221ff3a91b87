/*
 * Drives the tracer's printf-like formatter and compares what reaches the outputs: converted text,
 * messages for bad formats, the prefix, folded line breaks, split and cut lines, and the level
 * filter. Each test opens a TraceCapture with the level it needs before it traces, then reads the
 * captured lines. Most comparisons go through TextAfterPrefix, because the prefix carries the time
 * and the process and thread ids.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "std/trc/trace.h"
#include "support/trace_capture.h"

namespace {

// One row of the table. A null szError means the whole text is compared; otherwise the text
// converted before the bad specifier still has to come out, followed by the message.
struct FormatCase {
    const wchar_t* szwFormat;
    std::function<void(const wchar_t*)> call;
    const wchar_t* szwExpected;  // the text, or the text before the error
    const char* szError;         // the validator's message, or null
};

template <class... A>
std::function<void(const wchar_t*)> With(A... args) {
    // The arguments are captured by value because the call runs later, from the loop. Pointers are
    // copied only as pointers, so what they point to, such as nLocal, has to outlive the table.
    return [=](const wchar_t* szwFormat) { ZTSTDTRC::Trace(1, L"TST", szwFormat, args...); };
}

// One argument of the given kind code, as no trace call of the family makes it.
std::function<void(const wchar_t*)> WithKindCode(int32_t nKind) {
    return [=](const wchar_t* szwFormat) {
        const int32_t kinds[] = {nKind};
        const int32_t nValue = 7;
        const void* values[] = {&nValue};
        // Goes past Trace to hand Write an argument list built by hand. The kinds and values
        // arrays are locals of the lambda and stay valid for the whole call.
        ZTSTDTRC::TraceArgs args{kinds, values, 1, 0};
        ZTSTD_GetProcessTracer()->Write(1, L"TST", szwFormat, args);
    };
}

// Widens char by char, which is enough for the plain ASCII messages in the table.
std::wstring Wide(const char* sz) { return std::wstring(sz, sz + strlen(sz)); }

TEST(TraceFormat, TableOfFormatsAndArguments) {
    int nLocal = 0;
    const void* pPointer = reinterpret_cast<const void*>(0x1234ABCD);
    // Some rows show rules that differ from plain printf. An int64_t of 0x100000005 under %d
    // prints 5, its low 32 bits, while an int under %lld is refused. A width argument of -1 counts
    // as no width and prints 9, but -5 is an invalid format. A missing precision number, as in
    // %.d, is reported as too large. With one argument for "%d %d", the text "1 " comes out before
    // the index check fails.
    const FormatCase cases[] = {
        {L"%%", With(), L"%", nullptr},
        {L"%d|%i|%u|%x|%X|%o", With(-5, 7, 4000000000u, 255, 255, 8), L"-5|7|4000000000|ff|FF|10", nullptr},
        {L"[%5d][%-5d][%05d][%+d]", With(42, 42, 42, 42), L"[   42][42   ][00042][+42]", nullptr},
        {L"%lld %I64d %llu", With(int64_t(-3), int64_t(1) << 40, uint64_t(18446744073709551615ull)),
         L"-3 1099511627776 18446744073709551615", nullptr},
        {L"%d", With(int64_t(0x100000005)), L"5", nullptr},
        {L"%ld %hd %zd %jd %Ld", With(1L, 2, 3u, 4, 5), L"1 2 3 4 5", nullptr},
        {L"%u", With(static_cast<unsigned char>(200)), L"200", nullptr},
        {L"%d", With(pPointer), L"1234ABCD", nullptr},
        {L"%p", With(pPointer), L"1234ABCD", nullptr},
        {L"%5.2f|%e|%g|%lf", With(3.14159, 1.5, 0.25, 2.0), L" 3.14|1.500000e+000|0.25|2.000000", nullptr},
        {L"%c%C%c%lc", With('a', 'b', L'w', L'x'), L"abwx", nullptr},
        {L"%s|%S|%hs|%ls|%s", With("narrow", "big", "h", L"l", L"wide"), L"narrow|big|h|l|wide", nullptr},
        {L"[%.3s][%6s][%-6ls]", With("abcdef", "ab", L"cd"), L"[abc][    ab][cd    ]", nullptr},
        {L"%s", With(static_cast<const char*>(nullptr)), L"(null)", nullptr},
        {L"%*d|%.*d|%*d", With(4, 7, 3, 7, -1, 9), L"   7|007|9", nullptr},
        {L"%I32d", With(12), L"12", nullptr},
        {L"%#x %#o", With(255, 8), L"0xff 010", nullptr},
        {L"%--5d|", With(1), L"1    |", nullptr},
        {L"a %s b", With(&nLocal), L"a ", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"x%lld", With(5), L"x", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"%I64d", With(5), L"", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"%d", With(1.5), L"", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"%c", With(5), L"", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"%s", With(5), L"", "[TRACING] Argument of pointer type is expected"},
        {L"%p", With("text"), L"", "[TRACING] Argument does not correspond to the <specifier> character"},
        {L"%p", With(5), L"", "[TRACING] Argument of pointer type is expected"},
        {L"%f", With(5), L"", "[TRACING] Argument of type 'double' is expected"},
        {L"%Lf", With(5.0), L"", "[TRACING] Type 'long double' isn't supported"},
        {L"%n", With(&nLocal), L"", "[TRACING] Specifier %n isn't supported"},
        {L"%k", With(1), L"", "[TRACING] Unknown <specifier> character"},
        {L"%*d", With(-5, 1), L"", "[TRACING] Invalid format string"},
        {L"%*d", With(1.0, 1), L"", "[TRACING] Invalid <width> sub-specifier"},
        {L"%.*d", With("x", 1), L"", "[TRACING] Invalid <precision> sub-specifier"},
        {L"%.d", With(1), L"", "[TRACING] The <precision> sub-specifier is too large"},
        {L"%.40d", With(1), L"", "[TRACING] The <precision> sub-specifier is too large"},
        {L"%200d", With(1), L"", "[TRACING] The <width> sub-specifier is too large"},
        {L"%1234567890d", With(1), L"", "[TRACING] Too long number in a format string sub-specifier"},
        {L"end %", With(), L"end ", "[TRACING] Unexpected end of format string"},
        {L"end %-", With(), L"end ", "[TRACING] Unexpected end of format string"},
        {L"%5", With(), L"", "[TRACING] Unexpected end of format string"},
        {L"%I6d", With(1), L"", "[TRACING] Unexpected character: %I64 is expected"},
        {L"%I3d", With(1), L"", "[TRACING] Unexpected character: %I32 is expected"},
        {L"%Id", With(1), L"", "[TRACING] Unexpected character: either %I64 or %I32 are expected"},
        {L"%d %d", With(1), L"1 ", "m_nIndex < m_nSize"},
        {L"a %d", WithKindCode(12), L"a ", "[TRACING] Impossible type conversion"},
        {L"%s", WithKindCode(0), L"", "[TRACING] Impossible type conversion"},
        {L"%*d", WithKindCode(-1), L"", "[TRACING] Impossible type conversion"},
    };
    for (const FormatCase& c : cases) {
        // A new capture for each row, so exactly one line is expected and nothing carries over
        // from the row before.
        TraceCapture capture(1);
        c.call(c.szwFormat);
        ASSERT_EQ(1u, capture.m_vecLines.size()) << c.szwFormat;
        const std::wstring wstrText = TextAfterPrefix(capture.m_vecLines[0]);
        if (!c.szError) {
            EXPECT_EQ(c.szwExpected, wstrText) << c.szwFormat;
            continue;
        }
        // The message, the whole format and the raising place; its line feed became a blank.
        const std::wstring wstrStart =
            std::wstring(c.szwExpected) + Wide(c.szError) + L"; Format string: '" + c.szwFormat + L"'; traceformat.cpp@";
        // Only the start is compared; what follows the @ is left open, so the table does not
        // depend on it.
        EXPECT_EQ(wstrStart, wstrText.substr(0, wstrStart.size())) << c.szwFormat;
        EXPECT_EQ(L' ', wstrText.back()) << c.szwFormat;
    }
}

TEST(TraceFormat, LineBreaksAreFolded) {
    TraceCapture capture(4);
    // In the format, a line break and the white space after it shrink to one blank: "\r\n" with
    // four blanks, and "\n\n\t", each become one. In the argument only the break is replaced, so
    // "x\n  y" keeps its two blanks and ends up with three.
    ZTSTDTRC::Trace(4, L"TST", L"first\r\n    word %ls|\n\n\tend\n", L"x\n  y");
    ASSERT_EQ(1u, capture.m_vecLines.size());
    EXPECT_EQ(L"first word x   y| end ", TextAfterPrefix(capture.m_vecLines[0]));
}

TEST(TraceFormat, PrefixLayout) {
    TraceCapture capture(3);
    ZTSTDTRC::Trace(3, L"ABCDE", L"five");
    ZTSTDTRC::Trace(2, L"ABCDEFG", L"seven");
    // Above the level of 3, so this call adds nothing and two lines remain.
    ZTSTDTRC::Trace(4, L"ABCDE", L"above the level");
    ASSERT_EQ(2u, capture.m_vecLines.size());
    const std::wstring& l1 = capture.m_vecLines[0];
    // Date and time fill the first 23 characters and the ids the next 18, so the level starts at
    // 41. The module name is right-aligned to six characters after a blank: ABCDE gets one more
    // blank in front, while ABCDEFG is longer and stays whole.
    EXPECT_EQ(L" L3  ABCDE: five", l1.substr(41));
    EXPECT_EQ(L" L2 ABCDEFG: seven", capture.m_vecLines[1].substr(41));
    wchar_t szwIds[32];
    swprintf(szwIds, 32, L" %08X.%08X", static_cast<unsigned>(GetCurrentProcessId()),
             static_cast<unsigned>(GetCurrentThreadId()));
    EXPECT_EQ(szwIds, l1.substr(23, 18));
    SYSTEMTIME st;
    GetLocalTime(&st);
    wchar_t szwDate[16];
    swprintf(szwDate, 16, L"%02u.%02u.%04u", st.wDay, st.wMonth, st.wYear);
    EXPECT_EQ(szwDate, l1.substr(0, 10));
    // An output is given the level of the line itself here, unlike a line let through by a module
    // level, which arrives with 0.
    EXPECT_EQ(3, capture.m_vecWriteLevels[0]);
}

TEST(TraceFormat, LongTextIsSplitIntoPrefixedLines) {
    TraceCapture capture(1);
    std::wstring wstrText;
    for (int i = 0; i < 10000; ++i)
        wstrText += static_cast<wchar_t>(L'a' + i % 26);
    ZTSTDTRC::Trace(1, L"TST", L"%ls", wstrText.c_str());
    // A line holds 4095 characters including its prefix, which is 53 long for this module. That
    // leaves 4042 for text, so 10000 characters split into 4042, 4042 and 1916.
    ASSERT_EQ(3u, capture.m_vecLines.size());
    const size_t nPrefix = TracePrefixLength(capture.m_vecLines[0]);
    ASSERT_NE(0u, nPrefix);
    std::wstring wstrJoined;
    for (const std::wstring& line : capture.m_vecLines) {
        // The pieces must carry the same prefix, time included, so that they can be recognised as
        // one message.
        EXPECT_EQ(capture.m_vecLines[0].substr(0, nPrefix), line.substr(0, nPrefix));
        wstrJoined += line.substr(nPrefix);
    }
    EXPECT_EQ(4095u, capture.m_vecLines[0].size());
    EXPECT_EQ(4095u, capture.m_vecLines[1].size());
    EXPECT_EQ(wstrText, wstrJoined);

    // The next short line is built in the line buffer again.
    ZTSTDTRC::Trace(1, L"TST", L"short");
    EXPECT_EQ(L"short", TextAfterPrefix(capture.m_vecLines.back()));
}

TEST(TraceFormat, OverlongLineIsCutAtTheOverflowLimit) {
    TraceCapture capture(1);
    const std::wstring wstrText(600000, L'z');
    ZTSTDTRC::Trace(1, L"TST", L"%ls%ls", wstrText.c_str(), L"dropped");
    ASSERT_FALSE(capture.m_vecLines.empty());
    const size_t nPrefix = TracePrefixLength(capture.m_vecLines[0]);
    // Counts the prefix once, although each piece repeats it. The total of 499999 then leaves room
    // for 499946 of the 600000 letters.
    size_t nTotal = nPrefix;
    for (const std::wstring& line : capture.m_vecLines)
        nTotal += line.size() - nPrefix;
    EXPECT_EQ(499999u, nTotal);
    // Once the limit is reached, later arguments add nothing either.
    EXPECT_EQ(std::wstring::npos, capture.m_vecLines.back().find(L"dropped"));
}

TEST(TraceFormat, NothingIsBuiltAboveTheLevelOrWithoutTracer) {
    // Level 0 shuts out even a level 1 line, and IsTraceOn has to give the same answer as Trace.
    TraceCapture capture(0);
    ZTSTDTRC::Trace(1, L"TST", L"off");
    EXPECT_TRUE(capture.m_vecLines.empty());
    EXPECT_FALSE(ZTSTDTRC::IsTraceOn(1, L"TST"));
}

TEST(TraceFormat, ModuleLevelReachesEveryOutputAtWriteLevelZero) {
    TraceCapture capture(1);
    // Lets MODX trace up to level 5 while other modules stay at the capture's level of 1, so only
    // the first of the two calls below gets through.
    ZTSTD_GetProcessTracer()->SetModuleLevel(L"MODX", 5);
    ZTSTDTRC::Trace(5, L"MODX", L"own level");
    ZTSTDTRC::Trace(5, L"OTHER", L"default level");
    // Put back before the assertions, since a failing ASSERT_EQ leaves the test at once and the
    // process-wide tracer would carry the setting into later tests.
    ZTSTD_GetProcessTracer()->SetModuleLevel(L"MODX", 0);
    ASSERT_EQ(1u, capture.m_vecLines.size());
    // The line is passed on with level 0 instead of 5, while its prefix still shows L5. An output
    // that compares levels against 1 would otherwise drop it.
    EXPECT_EQ(0, capture.m_vecWriteLevels[0]);
    EXPECT_NE(std::wstring::npos, capture.m_vecLines[0].find(L" L5   MODX: own level"));
}

}  // namespace
