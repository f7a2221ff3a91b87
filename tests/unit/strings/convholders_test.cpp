/*
 * Converts short, long, null and non-ASCII texts between UTF-16 and the process's ANSI code page
 * and compares the results with fixed texts or with what Windows itself returns. The holders own
 * their result, so a test may read it only while the holder lives. Null in gives null out for a
 * holder, but an empty element when a text is appended to a list. Rows with literal code page
 * bytes run only where the code page is 1252.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "std/conv/ztconv.h"

TEST(AnsiFromWide, NullEmptyAndPlainTexts) {
    const ZTSTD_AnsiFromWide nullText(nullptr);
    EXPECT_EQ(nullptr, nullText.Get());
    const ZTSTD_AnsiFromWide emptyText(L"");
    ASSERT_NE(nullptr, emptyText.Get());
    EXPECT_STREQ("", emptyText);
    const ZTSTD_AnsiFromWide plain(L"GUIID=abc");
    EXPECT_STREQ("GUIID=abc", plain);
}

// The result lives inside the holder up to 127 characters plus terminator
// and on the heap beyond; both must carry the whole text.
TEST(AnsiFromWide, InlineAndHeapResultsAreWholeAndTerminated) {
    // With the terminator, 127 characters fill 128 places and 128 need 129, so the switch to the
    // heap falls between these two rows.
    struct Row {
        size_t nLength;
        bool bOnHeap;
    } rows[] = {{1, false}, {127, false}, {128, true}, {129, true}, {5000, true}};
    for (const Row& row : rows) {
        std::wstring wstrText(row.nLength, L'x');
        // A different last character shows that the tail itself arrived, not just a text of the
        // right length.
        wstrText.back() = L'z';
        const ZTSTD_AnsiFromWide ansi(wstrText.c_str());
        EXPECT_EQ(row.bOnHeap, ansi.IsOnHeap()) << row.nLength;
        ASSERT_EQ(row.nLength, std::strlen(ansi)) << row.nLength;
        EXPECT_EQ('z', ansi.Get()[row.nLength - 1]);

        const std::string strText(row.nLength, 'y');
        const ZTSTD_WideFromAnsi wide(strText.c_str());
        EXPECT_EQ(row.bOnHeap, wide.IsOnHeap()) << row.nLength;
        EXPECT_EQ(row.nLength, wcslen(wide)) << row.nLength;
    }
}

// The result is sized by what the code page needs, not by a guess per
// character; in a double-byte or UTF-8 code page one character takes more
// than one byte, here the expected bytes come from the system itself.
TEST(AnsiFromWide, ResultHasExactlyTheBytesTheCodePageGives) {
    const wchar_t* texts[] = {
        L"Gr\u00fc\u00dfe aus K\u00f6ln",
        L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
        L"\u20ac\u2122\u00a9",
        L"mixed \u00e9\u65e5 \U0001F600 end",
    };
    for (const wchar_t* szwText : texts) {
        const int nBytes = WideCharToMultiByte(CP_ACP, 0, szwText, -1, nullptr, 0, nullptr, nullptr);
        std::string strExpected(static_cast<size_t>(nBytes), '\0');
        WideCharToMultiByte(CP_ACP, 0, szwText, -1, strExpected.data(), nBytes, nullptr, nullptr);
        // With -1 as input length the system counts the terminator too, so it is cut off before
        // the comparison.
        strExpected.resize(static_cast<size_t>(nBytes) - 1);

        const ZTSTD_AnsiFromWide ansi(szwText);
        EXPECT_EQ(strExpected, std::string(ansi.Get()));
    }
    if (GetACP() == 1252) {
        // The literal is split because a hex escape would otherwise take the following e as
        // another digit.
        EXPECT_STREQ("Gr\xfc\xdf" "e", ZTSTD_AnsiFromWide(L"Gr\u00fc\u00dfe"));
        EXPECT_STREQ("??", ZTSTD_AnsiFromWide(L"\u65e5\u672c"));
    }
}

TEST(WideFromAnsi, RoundTripThroughTheCodePage) {
    const ZTSTD_WideFromAnsi nullText(nullptr);
    EXPECT_EQ(nullptr, nullText.Get());
    if (GetACP() == 1252) {
        EXPECT_STREQ(L"Gr\u00fc\u00dfe \u20ac", ZTSTD_WideFromAnsi("Gr\xfc\xdf" "e \x80"));
    }
    const std::wstring wstrText = L"C:\\Program Files\\app\\x.exe";
    // The inner holder is a temporary that lives until the end of the whole expression, so the
    // outer one still reads valid text.
    EXPECT_EQ(wstrText, std::wstring(ZTSTD_WideFromAnsi(ZTSTD_AnsiFromWide(wstrText.c_str()))));
}

TEST(AppendAnsiToVector, NullCountsAsEmpty) {
    std::vector<std::wstring> vecList{L"first"};
    std::vector<std::wstring>& vecSame = ZTSTD_AppendAnsiToVector(vecList, "second");
    EXPECT_EQ(&vecList, &vecSame);
    ZTSTD_AppendAnsiToVector(vecList, nullptr);
    ZTSTD_AppendAnsiToVector(vecList, "");
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second", L"", L""}), vecList);
    EXPECT_STREQ(L"", ZTSTD_NonNullText(static_cast<const wchar_t*>(nullptr)));
    EXPECT_STREQ("x", ZTSTD_NonNullText("x"));
}
