/*
 * Checks the small text helpers: trimming, stripping separators, upper-casing, the module folder,
 * environment expansion, and the two holders that convert between UTF-8 and UTF-16. The holders
 * are run in both directions and at lengths around their inline room, where the storage changes
 * but the text must not.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/conv/zttextops.h"
#include "std/hstd/zttextfuncs.h"
#include "std/conv/ztutf8.h"

namespace {

TEST(TextFunctions, TrimRightAndSeparators) {
    const struct {
        const wchar_t* szwIn;
        const wchar_t* szwTrimmed;
    } rows[] = {
        {L"", L""},         {L"abc", L"abc"},     {L"abc\r\n", L"abc"},      {L"a b \t\v\f", L"a b "},
        {L"\r\n\t", L""},   {L"\tabc", L"\tabc"}, {L"a\r\nb\n", L"a\r\nb"},
    };
    // A plain blank is not trimmed and also stops the trimming: "a b \t\v\f" loses three
    // characters and keeps the blank after b.
    for (const auto& row : rows) {
        std::wstring wstr = row.szwIn;
        ZTSTD_TrimRight(wstr);
        EXPECT_EQ(row.szwTrimmed, wstr);
    }
    // Both kinds of slash count as separators, so the mixed run of three goes in one call.
    std::wstring wstrPath = L"C:\\a\\/\\";
    ZTSTD_RemoveTrailingSeparators(wstrPath);
    EXPECT_EQ(L"C:\\a", wstrPath);
    EXPECT_EQ(L"HOST-\u00C4B", ZTSTD_ToUpperCopy(L"host-\u00E4b"));
}

TEST(TextFunctions, ModuleDirAndExpansion) {
    wchar_t szwSelf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szwSelf, MAX_PATH);
    std::wstring wstrFolder(szwSelf);
    // The +1 keeps the final backslash, which the module folder is expected to have.
    wstrFolder.resize(wstrFolder.find_last_of(L'\\') + 1);
    EXPECT_EQ(wstrFolder, ZTSTD_GetModuleDir());

    wchar_t szwExpected[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%WINDIR%\\x", szwExpected, MAX_PATH);
    EXPECT_EQ(szwExpected, MyExpandEnvStrings(L"%WINDIR%\\x"));
    EXPECT_EQ(L"%J_NO_SUCH_VARIABLE%", MyExpandEnvStrings(L"%J_NO_SUCH_VARIABLE%"));
}

TEST(TextFunctions, Utf8Holders) {
    EXPECT_EQ(nullptr, ZTSTD_WideFromUtf8(nullptr).Get());
    EXPECT_EQ(nullptr, ZTSTD_Utf8FromWide(nullptr).Get());
    EXPECT_STREQ(L"", ZTSTD_WideFromUtf8("").Get());
    EXPECT_STREQ("", ZTSTD_Utf8FromWide(L"").Get());

    ZTSTD_Utf8FromWide utf8(L"n\u00F6de \u20AC \U0001F600");
    EXPECT_STREQ("n\xC3\xB6" "de \xE2\x82\xAC \xF0\x9F\x98\x80", utf8.Get());
    // The text takes 14 bytes and a terminator, well inside the inline room.
    EXPECT_FALSE(utf8.IsOnHeap());
    EXPECT_STREQ(L"n\u00F6de \u20AC \U0001F600", ZTSTD_WideFromUtf8(utf8.Get()).Get());

    // Around the inline room: 128 units with the terminator.
    for (size_t nLen : {31u, 32u, 127u, 128u, 1000u}) {
        const std::wstring wstrText(nLen, L'\u20AC');  // three UTF-8 bytes each
        ZTSTD_Utf8FromWide narrow(wstrText.c_str());
        EXPECT_EQ(nLen * 3, std::string(narrow.Get()).size()) << nLen;
        ZTSTD_WideFromUtf8 wide(narrow.Get());
        EXPECT_EQ(wstrText, wide.Get()) << nLen;
        const std::string strAscii(nLen, 'a');
        ZTSTD_WideFromUtf8 fromAscii(strAscii.c_str());
        EXPECT_EQ(nLen + 1 > 128, fromAscii.IsOnHeap()) << nLen;
    }
}

}  // namespace
