/*
 * Checks the path from a source text to its translation: the key made from the text, the table
 * that maps keys to translations, and the filling of %1-style inserts in the result. Error
 * templates and messages go through the same table, so a translation stored under a template's key
 * shows up in the finished message. The table lives between ZTPAR_Initialize and
 * ZTPAR_Deinitialize. Translations must therefore be stored after the start, and outside the run a
 * lookup gives back the source text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/conv/ztlocformat.h"
#include "std/err/errapi.h"
#include "std/err/errloc.h"
#include "std/hstd/ztlocstrings.h"
#include "std/memory/ztheapstring.h"
#include "std/par/ztparfactory.h"
#include "support/trace_capture.h"

namespace {

// Gives each test a run of its own, so translations stored by one test are gone before the next.
class Localize : public ::testing::Test {
protected:
    void SetUp() override { ZTPAR_Initialize(); }
    void TearDown() override { ZTPAR_Deinitialize(); }
};

TEST(LocalizationKey, IsMadeOfTheDigestInSixBitSymbols) {
    // A fixed key guards against a change of the scheme, which would orphan the entries of
    // existing string files. It has 24 characters, the prefix "L_" and 22 symbols; the loop below
    // takes 24 as the least length, not the exact one.
    EXPECT_EQ("L_EJnSF3enpsFgZ_Dm6qwmL0", ZTSTD::LocalizationKey(L"abc"));
    EXPECT_EQ(ZTSTD::LocalizationKey(L""), ZTSTD::LocalizationKey(nullptr));
    for (const wchar_t* szw : {L"", L"Error information: %1/%2 (%3), %4, %5", L"\u00e4\u00f6\u00fc", L"x"}) {
        const std::string strKey = ZTSTD::LocalizationKey(szw);
        ASSERT_EQ(0u, strKey.rfind("L_", 0));
        EXPECT_GE(strKey.size(), 24u);
        // The cast matters because isalnum is undefined for a negative char.
        for (char c : strKey)
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '_') << strKey;
    }
}

// An insert number may have two digits, so %12 is the twelfth argument and not the first followed
// by "2". A number past the arguments gives "?", %0 ends the text, %n breaks the line, and a
// percent sign before another character yields that character. After %1 the suffix !s! is
// swallowed; with !d! the argument is dropped and the text goes on behind the first mark, so
// "[%1!d!]" becomes "[d!]".
TEST(FormatInserts, TheInsertRules) {
    const struct {
        const wchar_t* szwFormat;
        std::vector<std::wstring> args;
        const wchar_t* szwExpected;
    } rows[] = {
        {L"%1 and %2, not %3", {L"a", L"b"}, L"a and b, not ?"},
        {L"100%% %. %! % x", {}, L"100% . !  x"},
        {L"line%nnext", {}, L"line\nnext"},
        {L"kept%0dropped %1", {L"a"}, L"kept"},
        {L"[%1!s!]", {L"a"}, L"[a]"},
        {L"[%1!d!]", {L"a"}, L"[d!]"},
        {L"[%1!sx]", {L"a"}, L"[x]"},
        {L"%12", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11", L"twelve"}, L"twelve"},
        {L"%12", {L"one"}, L"?"},
        {L"end%", {}, L"end"},
        {L"%q", {}, L"q"},
        {L"", {}, L"<Missed format string>"},
    };
    for (const auto& row : rows) {
        std::wstring wstrResult;
        ZTSTD_FormatInsertsV(wstrResult, row.szwFormat, row.args);
        EXPECT_EQ(row.szwExpected, wstrResult) << row.szwFormat;
    }
}

TEST_F(Localize, HeapFormOfTheInsertsCountsUpToTheFirstNull) {
    const wchar_t* args[] = {L"a", nullptr, L"c"};
    wchar_t* pwsz = nullptr;
    // With -1 the arguments are counted up to the null, which makes one, so %2 and %3 have none
    // and become "?". With the count given as 3 below, the null is an argument with empty text and
    // "c" is reached.
    ZTSTD_FormatInserts(L"%1-%2-%3", args, -1, &pwsz);
    EXPECT_STREQ(L"a-?-?", pwsz);
    // Each call hands out a new string, so the old one is freed before pwsz is used again.
    ZTSTD_FreeHeapString(pwsz);
    ZTSTD_FormatInserts(L"%1-%2-%3", args, 3, &pwsz);
    EXPECT_STREQ(L"a--c", pwsz);
    ZTSTD_FreeHeapString(pwsz);
    ZTSTD_FormatInserts(nullptr, args, 0, &pwsz);
    EXPECT_STREQ(L"<Missed format string>", pwsz);
    ZTSTD_FreeHeapString(pwsz);
}

TEST_F(Localize, ALoadedTranslationIsUsedAndTraced) {
    TraceCapture capture(4);
    EXPECT_EQ(L"no translation", ZTSTD::LocalizeString(L"no translation"));
    EXPECT_EQ(L"", ZTSTD::LocalizeString(nullptr));
    ZTSTD_StoreLocalizedString(ZTSTD::LocalizationKey(L"Hello"), L"Hallo");
    ZTSTD_StoreLocalizedString(ZTSTD::LocalizationKey(L""), L"(leer)");
    EXPECT_EQ(L"Hallo", ZTSTD::LocalizeString(L"Hello"));
    EXPECT_EQ(L"(leer)", ZTSTD::LocalizeString(L""));
    const std::vector<CapturedTrace> lines = capture.StartingWith(L"%hs: '%ls'->'%hs'->'%ls'");
    // Four lookups, four lines: texts without a translation are traced too. Index 2 is therefore
    // the lookup of "Hello".
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(4, lines[2].nLevel);
    const std::string strKey = ZTSTD::LocalizationKey(L"Hello");
    EXPECT_EQ(L"Hello", lines[2].vecTexts[1]);
    EXPECT_EQ(std::wstring(strKey.begin(), strKey.end()), lines[2].vecTexts[2]);
    EXPECT_EQ(L"Hallo", lines[2].vecTexts[3]);
    ZTSTD_EmptyLocalizedStrings();
    EXPECT_EQ(L"Hello", ZTSTD::LocalizeString(L"Hello"));
}

TEST_F(Localize, TemplatesAndMessagesAreTranslatedAndFilled) {
    // The translation swaps %1 and %2, so the filled message shows whether the translated template
    // was used.
    ZTSTD_StoreLocalizedString(ZTSTD::LocalizationKey(L"Error information: %1/%2 (%3), %4, %5"),
                               L"Info: %2/%1 (%3), %4, %5");
    std::wstring wstrTemplate;
    EXPECT_TRUE(ZTERR_GetLocTemplate(L"ZTSTD", 8, wstrTemplate, L"default"));
    EXPECT_EQ(L"Info: %2/%1 (%3), %4, %5", wstrTemplate);
    // An id without a template still succeeds when a default is given; with a null default it
    // fails.
    EXPECT_TRUE(ZTERR_GetLocTemplate(L"ZTSTD", 99999, wstrTemplate, L"default"));
    EXPECT_EQ(L"default", wstrTemplate);
    EXPECT_FALSE(ZTERR_GetLocTemplate(L"ZTSTD", 99999, wstrTemplate, nullptr));

    ZTERR::Error* pRaw = nullptr;
    ZTERR_CreateError(&pRaw, L"ZTSTD", 1181, "loc.cpp", 1, L"message");
    ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
    ZTERR_SetErrorLoc(pError, 8, L"ZTSTD", L"a", L"b", L"c", L"d");
    std::wstring wstrMessage;
    EXPECT_TRUE(ZTERR_GetLocalizedMessage(pError, wstrMessage));
    // Inserts a to d fill %1 to %4, the swap puts b before a, and %5 has no argument, hence "?".
    EXPECT_EQ(L"Info: b/a (c), d, ?", wstrMessage);
    wchar_t* pwsz = nullptr;
    EXPECT_TRUE(ZTERR_GetLocalizedMessage(pError, &pwsz));
    EXPECT_STREQ(L"Info: b/a (c), d, ?", pwsz);
    ZTSTD_FreeHeapString(pwsz);
}

// Errors take their templates before the framework runs and after it
// stopped too (the refusal of use outside the run among them): there the
// text stays as written instead of stopping the process.
TEST(LocalizeOutsideTheRun, GivesTheTextItself) {
    ASSERT_FALSE(ZTSTD_HasStringsLock());
    EXPECT_EQ(L"Hello", ZTSTD::LocalizeString(L"Hello"));
    ZTPAR_Initialize();
    ZTSTD_StoreLocalizedString(ZTSTD::LocalizationKey(L"Hello"), L"Hallo");
    EXPECT_EQ(L"Hallo", ZTSTD::LocalizeString(L"Hello"));
    ZTPAR_Deinitialize();
    EXPECT_FALSE(ZTSTD_HasStringsLock());
    EXPECT_EQ(L"Hello", ZTSTD::LocalizeString(L"Hello"));
    std::wstring wstrTemplate;
    ZTERR_GetLocTemplate(L"ZTSTD", 9, wstrTemplate, L"fallback");
    // Id 9 has a template of its own or takes the fallback; the point is that the call returns a
    // text with the framework stopped.
    EXPECT_FALSE(wstrTemplate.empty());
    // The table went with the stop: a new run starts empty.
    ZTPAR_Initialize();
    EXPECT_EQ(L"Hello", ZTSTD::LocalizeString(L"Hello"));
    ZTPAR_Deinitialize();
}

}  // namespace
