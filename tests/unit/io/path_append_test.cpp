#include <gtest/gtest.h>

#include <string>

#include "std/io/ztpath.h"

TEST(PathAppend, JoinsWithOneBackslashUnlessThereIsASeparator)
{
    const struct
    {
        const wchar_t* szwFirst;
        const wchar_t* szwSecond;
        const wchar_t* szwExpected;
    } cases[] = {
        {L"C:\\Temp", L"$ombrel.log", L"C:\\Temp\\$ombrel.log"},
        {L"C:\\Temp\\", L"$ombrel.log", L"C:\\Temp\\$ombrel.log"},
        {L"C:/Temp/", L"x", L"C:/Temp/x"},
        {L"", L"x", L"x"},
        {L"C:\\Temp", L"", L"C:\\Temp\\"},
        {L"", L"", L""},
        // the second part is taken unchanged, its leading separator too
        {L"C:\\Temp", L"\\x", L"C:\\Temp\\\\x"},
        {L"\\\\server\\share", L"a\\b", L"\\\\server\\share\\a\\b"},
    };
    for (const auto& c : cases)
    {
        std::wstring wstrOut = L"stale";
        EXPECT_TRUE(ZTSTD_PathAppend(c.szwFirst, c.szwSecond, wstrOut));
        EXPECT_EQ(std::wstring(c.szwExpected), wstrOut);
        EXPECT_EQ(std::wstring(c.szwExpected), ZTSTD_PathJoin(c.szwFirst, c.szwSecond));
    }
}

TEST(PathAppend, ResultMayBeAnInput)
{
    std::wstring wstrPath = L"C:\\Temp";
    ZTSTD_PathAppend(wstrPath, L"a", wstrPath);
    EXPECT_EQ(L"C:\\Temp\\a", wstrPath);

    std::wstring wstrName = L"b";
    ZTSTD_PathAppend(L"C:\\Temp", wstrName, wstrName);
    EXPECT_EQ(L"C:\\Temp\\b", wstrName);
}
