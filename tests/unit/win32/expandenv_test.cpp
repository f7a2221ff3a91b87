/*
 * Checks the expansion of %NAME% references against variables that exist only for the length of a
 * scope: known names are replaced, while unknown names and a lone percent sign stay as written.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/win32/ztenvexpand.h"
#include "support/case_table.h"
#include "support/error_check.h"

namespace {

// Removes the variable at the end instead of restoring an earlier value. It keeps only the pointer
// to the name, so the name must outlive the object, as a literal does.
struct ScopedVariable {
    const wchar_t* szwName;
    ScopedVariable(const wchar_t* szwName_, const std::wstring& wstrValue) : szwName(szwName_) {
        SetEnvironmentVariableW(szwName, wstrValue.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(szwName, nullptr); }
};

}  // namespace

TEST(ExpandEnvStrings, ReferencesAreReplacedOrLeftAsWritten) {
    const ScopedVariable var(L"ZT_EXPAND_TEST", L"value");
    testsupport::ExpectEachMapsTo(ZTSTD::ExpandEnvStrings, {
        {L"", L""},
        {L"plain", L"plain"},
        {L"%ZT_EXPAND_TEST%", L"value"},
        {L"a\\%ZT_EXPAND_TEST%\\%ZT_EXPAND_TEST%.x", L"a\\value\\value.x"},
        {L"%ZT_NOT_DEFINED_VAR%\\x", L"%ZT_NOT_DEFINED_VAR%\\x"},
        {L"100%", L"100%"},
    });
}

TEST(ExpandEnvStrings, LongResultsAreNotCut) {
    // Around the first offer of 1040 characters and far beyond it.
    // (A variable holds at most 32767 characters.)
    for (size_t nLen : {1033u, 1034u, 1035u, 1036u, 5000u, 32000u}) {
        // The tail adds 5 characters: 1034 + 5 and the terminator fill 1040 exactly, and 1035 is
        // the first length beyond it. The differing last letter reveals a cut or shifted value.
        std::wstring wstrValue(nLen, L'v');
        wstrValue.back() = L'e';
        const ScopedVariable var(L"ZT_EXPAND_LONG", wstrValue);
        const std::wstring wstrResult = ZTSTD::ExpandEnvStrings(L"%ZT_EXPAND_LONG%\\tail");
        EXPECT_EQ(nLen + 5, wstrResult.size());
        EXPECT_TRUE(wstrResult == wstrValue + L"\\tail") << "value of " << nLen << " characters";
    }
}

TEST(ExpandEnvStrings, NullIsABadParameter) {
    const testsupport::RaisedError error = testsupport::CatchError([] { ZTSTD::ExpandEnvStrings(nullptr); });
    // The message has to name the parameter as well.
    EXPECT_EQ(1187, error.nCode);
    EXPECT_NE(std::wstring::npos, error.wstrMessage.find(L"szwX")) << error.wstrMessage;
}
