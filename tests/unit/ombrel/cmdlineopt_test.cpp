/*
 * Checks the search for a NAME=value option in a raw command line, done as a plain text search
 * without splitting the line into arguments. A table pairs command lines with the expected result
 * and value, and a second test covers null and empty arguments.
 */
#include <vector>

#include <gtest/gtest.h>

#include "rovik/ombrel/cmdlineopt.h"

namespace {

struct OptionRow {
    const wchar_t* szwCmdLine;
    bool bFound;
    const wchar_t* szwValue;
};

// Blanks, tabs, quotes and backslashes after the equals sign are skipped, then the value runs to
// the next blank, quote, apostrophe or backslash. For a tab, a blank and "abc" in quotes, the
// value starts at a and ends at the closing quote. The first occurrence of the name decides: in
// "GUIID:x GUIID=abc" no equals sign follows it, so the option counts as absent.
TEST(GetCommandLineOption, ReadsTheFirstOccurrenceOfNameEqualsValue)
{
    const std::vector<OptionRow> rows = {
        { L"ombrel.exe GUIID=abc", true, L"abc" },
        { L"ombrel.exe GUIID=\"abc\"", true, L"abc" },
        { L"ombrel.exe GUIID= abc", true, L"abc" },
        { L"ombrel.exe GUIID=\t \"abc\" next", true, L"abc" },
        { L"ombrel.exe GUIID='abc'", true, L"abc" },
        { L"ombrel.exe GUIID=\\abc", true, L"abc" },
        { L"ombrel.exe GUIID=abc next", true, L"abc" },
        { L"ombrel.exe GUIID=ab\\cd", true, L"ab" },
        { L"ombrel.exe GUIID=ab'cd", true, L"ab" },
        { L"ombrel.exe GUIID=ab\"cd\"", true, L"ab" },
        // Only the four delimiters end the value; a tab does not.
        { L"ombrel.exe GUIID=ab\tcd", true, L"ab\tcd" },
        { L"ombrel.exe GUIID={6B29FC40-CA47-1067-B31D-00DD010662DA}", true, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}" },
        { L"ombrel.exe GUIID=", true, L"" },
        { L"ombrel.exe GUIID=   ", true, L"" },
        { L"ombrel.exe GUIID=\"\"", true, L"" },
        { L"ombrel.exe GUIID= next=1", true, L"next=1" },
        { L"ombrel.exe XGUIID=abc", true, L"abc" },
        { L"ombrel.exe /GUIID=abc", true, L"abc" },
        { L"ombrel.exe GUIID=first GUIID=second", true, L"first" },
        { L"ombrel.exe GUIID:abc", false, L"" },
        { L"ombrel.exe GUIID abc", false, L"" },
        { L"ombrel.exe GUIID", false, L"" },
        { L"ombrel.exe GUIID:x GUIID=abc", false, L"" },
        { L"ombrel.exe guiid=abc", false, L"" },
        { L"ombrel.exe", false, L"" },
        { L"", false, L"" },
        // A plain substring search: the program's own path can hold the name.
        { L"\"C:\\GUIID=x\\ombrel.exe\" GUIID=abc", true, L"x" },
    };
    for (const OptionRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "command line #" << (&row - rows.data()));
        // Filled beforehand, so the rows that find nothing also show that the value is emptied.
        CStringW strValue = L"left from before";
        EXPECT_EQ(GetCommandLineOption(row.szwCmdLine, L"GUIID", strValue), row.bFound);
        EXPECT_TRUE(strValue == row.szwValue) << "value length " << strValue.GetLength();
    }
}

TEST(GetCommandLineOption, NullArgumentsMeanAbsent)
{
    CStringW strValue;
    EXPECT_FALSE(GetCommandLineOption(nullptr, L"GUIID", strValue));
    EXPECT_FALSE(GetCommandLineOption(L"GUIID=abc", nullptr, strValue));
    // An empty name would match at the start of any text, so it is treated as absent.
    EXPECT_FALSE(GetCommandLineOption(L"GUIID=abc", L"", strValue));
}

}  // namespace
