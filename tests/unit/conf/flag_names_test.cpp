// Flag names: one rule for both media, and two names more that the file
// storage keeps for itself.
#include <gtest/gtest.h>

#include "std/conf/ztconfigflags.h"
#include "std/conf/ztflagstorages.h"
#include "tests/support/error_check.h"

namespace {

TEST(ConfigFlagNames, PlainFileNamesOnly) {
    const struct {
        const wchar_t* szwName;
        bool bValid;
        bool bValidInFiles;
    } rows[] = {
        {L"Port", true, true},
        {L"696BFB77-0255-4569-803B-700A30575297", true, true},
        {L"a b.c", true, true},
        {L"~", true, true},
        {L"~a", true, true},
        {L".lock2", true, true},
        {L".lock", true, false},   // the folder's lock file
        {L".LOCK", true, false},   // the same file
        {L"~Port~", true, false},  // the temporary file of Port
        {L"", false, false},
        {nullptr, false, false},
        {L"a/b", false, false},
        {L"a\\b", false, false},
        {L"a\tb", false, false},
        {L"a?b", false, false},
        {L"a\"b", false, false},
        {L"a<b", false, false},
    };
    for (const auto& row : rows) {
        const wchar_t* szwShown = row.szwName ? row.szwName : L"(null)";
        EXPECT_EQ(row.bValid, ZTSTD::IsValidConfigFlagName(row.szwName)) << szwShown;
        const testsupport::RaisedError error =
            testsupport::CatchError([&] { ZTSTD::ConfFlags::CheckFileFlagName(row.szwName); });
        EXPECT_EQ(!row.bValidInFiles, error.bRaised) << szwShown;
        if (error.bRaised) {
            EXPECT_EQ(1187, error.nCode) << szwShown;
            EXPECT_NE(std::wstring::npos, error.wstrMessage.find(L"szwName")) << error.wstrMessage;
        }
    }
}

TEST(ConfigFlagNames, DoublesAsTextInTheClassicFormat) {
    const struct {
        double dValue;
        const wchar_t* szwText;
    } rows[] = {{0.5, L"0.5"}, {1234567.0, L"1.23457e+06"}, {3.14159265, L"3.14159"}, {-2.0, L"-2"},
                {1e-7, L"1e-07"}, {100000.0, L"100000"}};
    for (const auto& row : rows)
        EXPECT_EQ(row.szwText, ZTSTD::ConfigFlagDoubleText(row.dValue)) << row.dValue;
}

}  // namespace
