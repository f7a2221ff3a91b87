// Golden lines of the parameter logger: the tree, every type's line, the
// masking of sensitive names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "std/par/ztparlog.h"
#include "support/trace_capture.h"
#include "unit/par/par_fixture.h"

namespace {

using Lines = std::vector<std::wstring>;

// The texts the dump handed to the tracer, in order.
Lines Dump(ZTPAR::Params* pParams, const std::vector<std::wstring>& vecExtra = {}, int nLevelInForce = 3) {
    // The capture has to exist before the dump starts, since it sets the level in force and
    // collects the calls.
    TraceCapture capture(nLevelInForce);
    ZTPARLOG_LogParams3(pParams, vecExtra);
    Lines lines;
    for (const CapturedTrace& call : capture.m_vecCalls) {
        if (call.wstrModule != L"ZTPAR")
            continue;
        // The text must travel as an argument of a fixed "%ls" format. A percent sign inside a
        // logged value is then plain text and not a format directive.
        EXPECT_EQ(3, call.nLevel);
        EXPECT_EQ(L"%ls", call.wstrFormat);
        lines.push_back(call.vecTexts.at(0));
    }
    return lines;
}

// The bytes Hex spells.
std::vector<uint8_t> Pattern(size_t nSize) {
    // Starts 01, 08, 0F. The step of 7 is odd, so 256 bytes pass before the sequence repeats.
    std::vector<uint8_t> bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// Uses the same formula as Pattern, and the two must change together. Taking a count rather than
// the bytes lets a test spell just the first part of a longer value.
std::wstring Hex(size_t nBytes) {
    std::wstring wstr;
    // Two digits and the terminator.
    wchar_t sz[3];
    for (size_t i = 0; i < nBytes; ++i) {
        swprintf(sz, 3, L"%02X", static_cast<unsigned>(static_cast<unsigned char>(i * 7 + 1)));
        wstr += sz;
    }
    return wstr;
}

// A container with the named values, added in the order given.
ZTSTD::CPointer<ZTPAR::Params> ParamsOf(
    std::initializer_list<std::pair<const wchar_t*, ZTSTD::CPointer<ZTPAR::Value>>> values) {
    auto p = NewParams();
    // The order of adding does not decide the order of the dump, which follows the container's
    // sorted enumeration.
    for (const auto& [szwName, pValue] : values)
        p->AddValue(szwName, pValue);
    return p;
}

using ParLog = ParUp;

TEST_F(ParLog, TheExampleTree) {
    auto pInner = ParamsOf({{L"c", Str(L"x")}, {L"Password", Str(L"anything")}});
    auto p = ParamsOf({{L"a", Int(5)}, {L"b", Nested(pInner)}});
    // Password was added after c but comes first, because capitals sort before small letters. A
    // masked line shows neither the type nor the value.
    EXPECT_EQ((Lines{L"+--- (PARAMS_T)", L"    +---a = (INT_T)5", L"    +---b (PARAMS_T)",
                     L"        +---Password = <sensitive data>", L"        +---c = (STRING_T)\"x\""}),
              Dump(p));
}

TEST_F(ParLog, ABarContinuesLeftOfEveryBranchWithSiblingsBelow) {
    auto pDeep = ParamsOf({{L"z", Int(3)}});
    auto pInner = ParamsOf({{L"x", Nested(pDeep)}, {L"y", Int(2)}});
    auto p = ParamsOf({{L"a", Nested(pInner)}, {L"b", Int(1)}});
    // A level draws a bar while its branch still has a sibling to come, and blanks otherwise.
    // Below a, b is still to come, and below x, y is, so z stands behind two bars. The root has no
    // sibling and adds four blanks.
    EXPECT_EQ((Lines{L"+--- (PARAMS_T)", L"    +---a (PARAMS_T)", L"    |   +---x (PARAMS_T)",
                     L"    |   |   +---z = (INT_T)3", L"    |   +---y = (INT_T)2", L"    +---b = (INT_T)1"}),
              Dump(p));
}

std::wstring LocalTimeText(int32_t nTime) {
    // 11644473600 is the number of seconds from 1601, where FILETIME starts, to 1970. The factor
    // turns seconds into units of 100 nanoseconds. The result is converted to local time, so the
    // expected text follows the time zone of the machine running the test.
    const ULONGLONG n = (static_cast<ULONGLONG>(nTime) + 11644473600ULL) * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(n), static_cast<DWORD>(n >> 32)};
    SYSTEMTIME utc, local;
    FileTimeToSystemTime(&ft, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t sz[64];
    swprintf(sz, 64, L"%02u-%02u-%04u %02u:%02u:%02u", local.wDay, local.wMonth, local.wYear, local.wHour,
             local.wMinute, local.wSecond);
    return sz;
}

TEST_F(ParLog, OneLinePerType) {
    // The null element in the middle must keep its index and its own line, so that the text after
    // it is still number 2.
    auto pArray = Array({Int(7), ZTSTD::CPointer<ZTPAR::Value>(), Str(L"s")});
    struct Row {
        const wchar_t* szwName;
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        Lines expected;
    };
    // Quotes and tabs inside a text are written as they are. Binary data is spelled in full up to
    // 128 bytes; of 200 bytes the first 128 are shown, followed by three dots, while the size
    // stays 200. A time of -1 is the null time. Floating values keep six significant digits, so
    // 1234567 becomes 1.23457e+06.
    const std::vector<Row> rows = {
        {L"s", Str(L"say \"hi\"\tnow"), {L"    +---s = (STRING_T)\"say \"hi\"\tnow\""}},
        {L"s", Str(L""), {L"    +---s = (STRING_T)\"\""}},
        {L"t", NewValue<ZTPAR::BoolValue>(true), {L"    +---t = (BOOL_T)true"}},
        {L"f", NewValue<ZTPAR::BoolValue>(false), {L"    +---f = (BOOL_T)false"}},
        {L"i", Int(-42), {L"    +---i = (INT_T)-42"}},
        {L"l", NewValue<ZTPAR::LongValue>(int64_t{-5000000000}), {L"    +---l = (LONG_T)-5000000000"}},
        {L"dt", NewValue<ZTPAR::DateTimeValue>(int64_t{1267784430}),
         {L"    +---dt = (DATE_TIME_T)" + LocalTimeText(1267784430)}},
        {L"dt", NewValue<ZTPAR::DateTimeValue>(int64_t{-1}), {L"    +---dt = (DATE_TIME_T)<null> (-1)"}},
        {L"d", NewValue<ZTPAR::DateValue>("2010-03-05"), {L"    +---d = (DATE_T)2010-03-05"}},
        {L"b", Binary(Pattern(3)), {L"    +---b = BINARY_T (size = 3): 01080F"}},
        {L"b", Binary(Pattern(0)), {L"    +---b = BINARY_T (size = 0): "}},
        {L"b", Binary(Pattern(128)), {L"    +---b = BINARY_T (size = 128): " + Hex(128)}},
        {L"b", Binary(Pattern(200)), {L"    +---b = BINARY_T (size = 200): " + Hex(128) + L"..."}},
        {L"fl", NewValue<ZTPAR::FloatValue>(1.5f), {L"    +---fl = (FLOAT_T)1.5"}},
        {L"fl", NewValue<ZTPAR::FloatValue>(3.14159274f), {L"    +---fl = (FLOAT_T)3.14159"}},
        {L"db", NewValue<ZTPAR::DoubleValue>(0.1), {L"    +---db = (DOUBLE_T)0.1"}},
        {L"db", NewValue<ZTPAR::DoubleValue>(1234567.0), {L"    +---db = (DOUBLE_T)1.23457e+06"}},
        {L"p", Nested(nullptr), {L"    +---p (PARAMS_T) <null> "}},
        {L"p", Nested(NewParams()), {L"    +---p (PARAMS_T)"}},
        {L"arr", pArray,
         {L"    +---arr (ARRAY_T)", L"        +---0 = (INT_T)7", L"        +---1 = <null>",
          L"        +---2 = (STRING_T)\"s\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.front());
        auto p = ParamsOf({{row.szwName, row.pValue}});
        // The root line comes before the lines of the value in each dump.
        Lines expected = {L"+--- (PARAMS_T)"};
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        EXPECT_EQ(expected, Dump(p));
    }
}

TEST_F(ParLog, AnEmptyContainerIsOneLineAndNoneIsTheNullLine) {
    EXPECT_EQ((Lines{L"+--- (PARAMS_T)"}), Dump(NewParams()));
    // A null container still gives one line, unlike an empty result when the level is too low.
    EXPECT_EQ((Lines{L"+--- (PARAMS_T) <null> "}), Dump(nullptr));
}

TEST_F(ParLog, OnlyTheExactSensitiveNamesAreMasked) {
    auto pProxy = ParamsOf({{L"user", Str(L"u")}, {L"secret", Str(L"s")}});
    auto p = ParamsOf({{L"Password", Int(1234)},
                       {L"password", Str(L"lower")},
                       {L"DB_PASSWORD_OLD", Str(L"old")},
                       {L"DB_PASSWORD", Str(L"db")},
                       {L"ProxyPassword", Nested(pProxy)},
                       {L"http_proxy", Str(L"h")},
                       {L"HTTP_PROXY", Str(L"H")}});
    // Names match as a whole and by case: password and DB_PASSWORD_OLD stay readable, while
    // http_proxy is masked in both spellings tested. ProxyPassword holds a container, and masking
    // it hides the whole subtree, so user and secret do not appear.
    EXPECT_EQ((Lines{L"+--- (PARAMS_T)", L"    +---DB_PASSWORD = <sensitive data>",
                     L"    +---DB_PASSWORD_OLD = (STRING_T)\"old\"", L"    +---HTTP_PROXY = <sensitive data>",
                     L"    +---Password = <sensitive data>", L"    +---ProxyPassword = <sensitive data>",
                     L"    +---http_proxy = <sensitive data>", L"    +---password = (STRING_T)\"lower\""}),
              Dump(p));
}

TEST_F(ParLog, ExtraNamesAreMaskedInAnyOrderTheCallerGivesThem) {
    auto p = NewParams();
    // The last name starts with U+00E9, which sorts behind the ASCII letters. The extra names are
    // handed over unsorted, so a lookup that relied on the caller's order would miss some. Alpha
    // is masked and alpha is not: extra names match by case too.
    for (const wchar_t* szw : {L"Alpha", L"alpha", L"mid", L"other", L"zeta", L"\x00E9t\x00E9"})
        p->AddValue(szw, Str(L"v"));
    EXPECT_EQ((Lines{L"+--- (PARAMS_T)", L"    +---Alpha = <sensitive data>", L"    +---alpha = (STRING_T)\"v\"",
                     L"    +---mid = <sensitive data>", L"    +---other = (STRING_T)\"v\"",
                     L"    +---zeta = <sensitive data>", L"    +---\x00E9t\x00E9 = <sensitive data>"}),
              Dump(p, {L"zeta", L"\x00E9t\x00E9", L"mid", L"Alpha"}));
}

// The lines are written at level 3, so a level in force of 2 or 0 drops them, while 7 lets both
// through, the root and the one value.
TEST_F(ParLog, BelowLevelThreeNothingIsWritten) {
    auto p = ParamsOf({{L"a", Int(1)}});
    EXPECT_TRUE(Dump(p, {}, 2).empty());
    EXPECT_TRUE(Dump(p, {}, 0).empty());
    EXPECT_EQ(2u, Dump(p, {}, 7).size());
}

TEST_F(ParLog, LogParamsIsTheDumpWithoutExtraNames) {
    auto p = ParamsOf({{L"mid", Int(1)}});
    // Captures directly because Dump calls the variant that takes extra names. The name mid is
    // masked in another test when passed as an extra; here it must be readable.
    TraceCapture capture(3);
    ZTPAR::LogParams(p);
    const auto lines = capture.StartingWith(L"%ls");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"    +---mid = (INT_T)1", lines[1].vecTexts[0]);
}

}  // namespace
