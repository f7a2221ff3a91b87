/*
 * Checks the joining of two path parts, both through the function that writes into an output
 * string and through the one that returns the result. One table serves both, so they have to agree
 * on each case. A second test passes the same string as input and output.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "std/io/ztpath.h"
#include "support/case_table.h"

TEST(PathAppend, JoinsWithOneBackslashUnlessThereIsASeparator)
{
    // The two parts and what they join into.
    using Parts = std::pair<const wchar_t*, const wchar_t*>;
    const testsupport::Case<Parts, const wchar_t*> cases[] = {
        {{L"C:\\Temp", L"$ombrel.log"}, L"C:\\Temp\\$ombrel.log"},
        {{L"C:\\Temp\\", L"$ombrel.log"}, L"C:\\Temp\\$ombrel.log"},
        {{L"C:/Temp/", L"x"}, L"C:/Temp/x"},
        {{L"", L"x"}, L"x"},
        {{L"C:\\Temp", L""}, L"C:\\Temp\\"},
        {{L"", L""}, L""},
        // the second part is taken unchanged, its leading separator too
        {{L"C:\\Temp", L"\\x"}, L"C:\\Temp\\\\x"},
        {{L"\\\\server\\share", L"a\\b"}, L"\\\\server\\share\\a\\b"},
    };
    testsupport::ExpectEachMapsTo(
        [](const Parts& parts) {
            // Old content shows that the output is replaced and not appended to, also when the
            // result is empty.
            std::wstring wstrOut = L"stale";
            EXPECT_TRUE(ZTSTD_PathAppend(parts.first, parts.second, wstrOut));
            return wstrOut;
        },
        cases);
    testsupport::ExpectEachMapsTo([](const Parts& parts) { return ZTSTD_PathJoin(parts.first, parts.second); }, cases);
}

// Either input may be the output string, so it must not be cleared before both parts have been
// read.
TEST(PathAppend, ResultMayBeAnInput)
{
    std::wstring wstrPath = L"C:\\Temp";
    ZTSTD_PathAppend(wstrPath, L"a", wstrPath);
    EXPECT_EQ(L"C:\\Temp\\a", wstrPath);

    std::wstring wstrName = L"b";
    ZTSTD_PathAppend(L"C:\\Temp", wstrName, wstrName);
    EXPECT_EQ(L"C:\\Temp\\b", wstrName);
}
