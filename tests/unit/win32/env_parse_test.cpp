#include <gtest/gtest.h>

#include <map>
#include <string>

#include "std/win32/ztprocargs.h"

TEST(EnvironmentSnapshot, ParsesNameValueEntries)
{
    // "=C:=C:\\dir" style entries start with '='; the first '=' separates.
    const wchar_t block[] = L"PATH=C:\\bin\0=C:=C:\\dir\0=D:=D:\\\0NOVALUE\0A=b=c\0PATH=again\0";
    std::map<std::wstring, std::wstring> mapEnv{{L"stale", L"x"}};
    ZTSTD::ParseEnvironmentBlock(block, mapEnv);

    const std::map<std::wstring, std::wstring> mapExpected{
        {L"PATH", L"again"},  // a later entry replaces an earlier one
        {L"", L"D:=D:\\"},    // of several '='-entries the last one remains
        {L"NOVALUE", L""},
        {L"A", L"b=c"},
    };
    EXPECT_EQ(mapExpected, mapEnv);
    EXPECT_EQ(0u, mapEnv.count(L"Path"));  // names compare exactly
}
