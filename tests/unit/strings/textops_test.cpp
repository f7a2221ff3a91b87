/*
 * Exercises the text helpers for replacing, transforming a copy and writing bytes as hex.
 * Replacement works in place and tells whether anything was found; the transform copies its source
 * into a buffer, lets a callback change it and stores the outcome in a separate string. One test
 * places its text at the very end of readable memory, so that reading too far faults at once. The
 * hex tests also cover empty and null input, which gives an empty text except for a null chunk,
 * which raises an error.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/conv/zttextops.h"
#include "std/err/error.h"

TEST(ReplaceAll, SearchGoesOnAfterEachInsertedText) {
    // In "aaaa" the first "aa" becomes "a" and the search goes on behind it, finds the second pair
    // and gives "aa"; scanning inserted text again would leave just "a". In the first row it would
    // never end.
    struct Row {
        const wchar_t* szwText;
        const wchar_t* szwWhat;
        const wchar_t* szwWith;
        bool bResult;
        const wchar_t* szwExpected;
    } rows[] = {
        {L"aaa", L"a", L"aa", true, L"aaaaaa"},
        {L"%TMP%\\x\\%TMP%", L"%TMP%", L"C:\\t", true, L"C:\\t\\x\\C:\\t"},
        {L"abcabc", L"bc", L"", true, L"aa"},
        {L"aaaa", L"aa", L"a", true, L"aa"},  // no re-scan of the inserted text
        {L"abc", L"x", L"y", false, L"abc"},
        {L"", L"x", L"y", false, L""},
        {L"abc", L"abcd", L"y", false, L"abc"},
        {L"abc", L"", L"y", false, L"abc"},  // an empty pattern matches nothing
        {L"", L"", L"y", false, L""},
    };
    for (const Row& row : rows) {
        std::wstring wstrText = row.szwText;
        EXPECT_EQ(row.bResult, ZTSTD_ReplaceAll(wstrText, row.szwWhat, row.szwWith))
            << "'" << row.szwText << "' '" << row.szwWhat << "'";
        EXPECT_EQ(row.szwExpected, wstrText) << "'" << row.szwText << "' '" << row.szwWhat << "'";
    }
}

TEST(TransformString, CopiesTheGivenLengthAndTransformsTheCopy) {
    // The count passed to the routine includes the terminator, hence the - 1.
    const auto upper = [](wchar_t* szw, size_t nCount) { CharUpperBuffW(szw, static_cast<DWORD>(nCount - 1)); };
    const wchar_t szwSource[] = L"host-name.local";
    // The old contents must be replaced, not added to.
    std::wstring wstrResult = L"stale";
    ZTSTD_TransformString(szwSource, wstrResult, -1, upper);
    EXPECT_EQ(L"HOST-NAME.LOCAL", wstrResult);
    ZTSTD_TransformString(szwSource, wstrResult, 4, upper);
    EXPECT_EQ(L"HOST", wstrResult);
    EXPECT_STREQ(L"host-name.local", szwSource);

    size_t nSeenCount = 0;
    ZTSTD_TransformString(L"abc", wstrResult, -1, [&](wchar_t* szw, size_t nCount) {
        nSeenCount = nCount;
        EXPECT_EQ(L'\0', szw[nCount - 1]);
        szw[1] = L'\0';  // a routine may shorten the text
    });
    EXPECT_EQ(4u, nSeenCount);
    // The result ends at the first terminator the routine leaves, not at the length that was
    // copied.
    EXPECT_EQ(L"a", wstrResult);

    bool bCalled = false;
    // There is nothing to transform in an empty text, so the routine is not called.
    ZTSTD_TransformString(L"", wstrResult, -1, [&](wchar_t*, size_t) { bCalled = true; });
    EXPECT_FALSE(bCalled);
    EXPECT_EQ(L"", wstrResult);
}

// A length past the text's terminator must not read on: the text here ends
// right before a page that cannot be read.
TEST(TransformString, LengthPastTheTerminatorStopsThere) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const size_t nPage = info.dwPageSize;
    // Two pages are taken together, so that the one made unreadable lies directly behind the one
    // with the text.
    auto* pBase = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pBase);
    DWORD dwOld = 0;
    ASSERT_TRUE(VirtualProtect(pBase + nPage, nPage, PAGE_NOACCESS, &dwOld));
    // Three letters and the terminator take four places, so the last of them touches the closed
    // page.
    wchar_t* szwText = reinterpret_cast<wchar_t*>(pBase + nPage) - 4;
    wmemcpy(szwText, L"abc", 4);

    std::wstring wstrResult;
    size_t nSeenCount = 0;
    ZTSTD_TransformString(szwText, wstrResult, 100, [&](wchar_t*, size_t nCount) { nSeenCount = nCount; });
    EXPECT_EQ(L"abc", wstrResult);
    // The buffer is sized by the requested length, 100 plus the terminator, although only three
    // characters were there to copy.
    EXPECT_EQ(101u, nSeenCount);
    VirtualFree(pBase, 0, MEM_RELEASE);
}

TEST(Bin2Hex, UpperCaseHighHalfFirst) {
    const unsigned char bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(L"0AFF", ZTSTD_Bin2HexW(bytes, 2));
    EXPECT_EQ(L"", ZTSTD_Bin2HexW(bytes, 0));
    EXPECT_EQ(L"", ZTSTD_Bin2HexW(nullptr, 2));

    const unsigned char digest[16] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD,
                                      0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x10};
    // This form takes no length: it reads 16 bytes and gives 32 digits.
    EXPECT_EQ("000123456789ABCDEFFEDCBA98765410", ZTSTD_Bin2HexA(digest));
    EXPECT_EQ("", ZTSTD_Bin2HexA(nullptr));
}

TEST(MemoryChunk2Hex, HexOfTheBytesAndTheReferenceGivenBack) {
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk = ZTSTD_MemoryChunkFromData("\x0A\xFF\x10", 3);
    ASSERT_NE(nullptr, pChunk.Get());
    EXPECT_EQ(L"0AFF10", ZTSTD_MemoryChunk2Hex(pChunk));
    // The call took and released a reference of its own: only ours is left.
    pChunk->AddRef();
    // AddRef raises the count to 2 and Release returns 1; a reference left behind by the call
    // would show as 2.
    EXPECT_EQ(1, pChunk->Release());

    ZTSTD::CPointer<ZTSTD::MemoryChunk> pEmpty;
    ZTSTD_AllocMemoryChunk(0, &pEmpty);
    EXPECT_EQ(L"", ZTSTD_MemoryChunk2Hex(pEmpty));

    // Zero remains if nothing is thrown, so the check for 1187 also fails when the error is
    // missing.
    int nCode = 0;
    std::wstring wstrMessage;
    try {
        ZTSTD_MemoryChunk2Hex(ZTSTD::CPointer<ZTSTD::MemoryChunk>());
    } catch (ZTERR::Error* pRaw) {
        ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
        nCode = pError->GetId();
        wstrMessage = pError->GetMsg() ? pError->GetMsg() : L"";
    }
    EXPECT_EQ(1187, nCode);
    // The message must name the parameter that was null.
    EXPECT_NE(std::wstring::npos, wstrMessage.find(L"pData")) << wstrMessage;
}
