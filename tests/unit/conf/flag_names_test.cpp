// Flag names: one rule for both media, and two names more that the file
// storage keeps for itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/conf/ztconfigflags.h"
#include "std/conf/ztflagstorages.h"
#include "tests/support/error_check.h"

namespace {

TEST(ConfigFlagNames, PlainFileNamesOnly) {
    // The names of each answer: valid for both media, for the registry only,
    // for neither.
    const struct {
        bool bValid;
        bool bValidInFiles;
        std::vector<const wchar_t*> vecNames;
    } classes[] = {
        {true, true, {L"Port", L"696BFB77-0255-4569-803B-700A30575297", L"a b.c", L"~", L"~a", L".lock2"}},
        // The folder's lock file, in either case, and the temporary file of Port.
        {true, false, {L".lock", L".LOCK", L"~Port~"}},
        {false, false, {L"", nullptr, L"a/b", L"a\\b", L"a\tb", L"a?b", L"a\"b", L"a<b"}},
    };
    for (const auto& names : classes) {
        for (const wchar_t* szwName : names.vecNames) {
            const wchar_t* szwShown = szwName ? szwName : L"(null)";
            EXPECT_EQ(names.bValid, ZTSTD::IsValidConfigFlagName(szwName)) << szwShown;
            const testsupport::RaisedError error =
                testsupport::CatchError([&] { ZTSTD::ConfFlags::CheckFileFlagName(szwName); });
            EXPECT_EQ(!names.bValidInFiles, error.bRaised) << szwShown;
            if (error.bRaised) {
                EXPECT_EQ(1187, error.nCode) << szwShown;
                EXPECT_NE(std::wstring::npos, error.wstrMessage.find(L"szwName")) << error.wstrMessage;
            }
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
