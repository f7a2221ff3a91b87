/*
 * Raises framework errors from Win32 codes, the thread's last error and errno values, then checks
 * the code, subcode, message and localization of what was thrown. SystemText gets the expected
 * texts straight from FormatMessageW, so the comparisons hold in whatever language the system
 * answers. Raise catches the thrown pointer and hands it back in an ErrorPtr, and LocIdOf reads
 * the localization id from it. The map and text tests call the conversion functions directly.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "support/error_check.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

// FormatMessageW as the system has it, trailing CR LF removed.
bool SystemText(DWORD dwCode, std::wstring& wstrText) {
    wchar_t* pBuffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
    // hence the cast. The system allocates the block, and both return paths give it back with
    // LocalFree.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, dwCode, 0, reinterpret_cast<wchar_t*>(&pBuffer), 0, nullptr);
    // An empty text counts as no text. pBuffer may still be null here, which LocalFree accepts.
    if (n == 0 || !pBuffer || !*pBuffer) {
        LocalFree(pBuffer);
        return false;
    }
    wstrText.assign(pBuffer, n);
    LocalFree(pBuffer);
    if (wstrText.size() > 2 && wstrText.substr(wstrText.size() - 2) == L"\r\n")
        wstrText.resize(wstrText.size() - 2);
    return true;
}

// Gives an empty ErrorPtr if nothing was thrown, so a caller can check Get() before reading the
// error. Exceptions of other types pass through.
ErrorPtr Raise(DWORD dwCode, bool bMap) {
    try {
        ZTSTD_ThrowAlwaysLastErrorCode(dwCode, "w32.cpp", 21, bMap);
    } catch (ZTERR::Error* pError) {
        return ErrorPtr(pError);
    }
    return ErrorPtr();
}

// Gives -1 for an error that does not offer the localization interface.
int LocIdOf(ZTERR::Error* pError) {
    ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
    if (!pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)))
        return -1;
    return pLoc->LocGetFormatId();
}

TEST(Win32Raise, AccessDeniedWithAndWithoutMapping) {
    std::wstring wstrSystem;
    ASSERT_TRUE(SystemText(5, wstrSystem));

    // With mapping, 5 becomes 1184, the subcode is 0 and the message is the bare system text.
    ErrorPtr mapped = Raise(5, true);
    ASSERT_NE(nullptr, mapped.Get());
    EXPECT_EQ(1184, mapped->GetId());
    EXPECT_STREQ(L"ZTSTD", mapped->GetModule());
    EXPECT_EQ(wstrSystem, mapped->GetMsg());
    EXPECT_EQ(0, mapped->GetErrorSubcode());
    EXPECT_EQ(18, LocIdOf(mapped));
    EXPECT_STREQ("w32.cpp", mapped->GetFileName());
    EXPECT_EQ(21, mapped->GetLine());

    // Without mapping, the code is the general 1181; the 5 survives as the subcode and as
    // hexadecimal in the message.
    ErrorPtr plain = Raise(5, false);
    ASSERT_NE(nullptr, plain.Get());
    EXPECT_EQ(1181, plain->GetId());
    EXPECT_EQ(5, plain->GetErrorSubcode());
    EXPECT_EQ(L"System error 0x5 (" + wstrSystem + L")", plain->GetMsg());
    EXPECT_FALSE(ZTERR_IsErrorLocalized(plain));
}

TEST(Win32Raise, UnmappedCodeAndLastError) {
    ErrorPtr p = Raise(1234, true);  // no framework code for it
    EXPECT_EQ(1181, p->GetId());
    EXPECT_EQ(1234, p->GetErrorSubcode());

    // Set immediately before the raise, because any API call in between could overwrite the
    // thread's last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        ZTSTD_ThrowLastErrorI("le.cpp", 3, true);
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_EQ(1186, pError->GetId());
        EXPECT_FALSE(ZTERR_IsErrorLocalized(pError));  // only 1184 gets the template
    }
    // This form takes no mapping flag: the same last error that gave 1186 above now gives 1181
    // with subcode 2.
    SetLastError(ERROR_FILE_NOT_FOUND);
    const testsupport::RaisedError raised = testsupport::CatchError([] { ZTSTD_ThrowLastError("le.cpp", 4); });
    EXPECT_TRUE(raised.bRaised);
    EXPECT_EQ(1181, raised.nCode);
    EXPECT_EQ(2, raised.nSubcode);
}

TEST(Win32Raise, ErrnoErrors) {
    // An arbitrary marker: raising from an explicit errno value must leave errno itself as it was.
    errno = 33;
    try {
        ZTSTD_ThrowErrnoError(ENOENT, 55);  // 2 read as a Win32 code
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_EQ(1186, pError->GetId());
        EXPECT_STREQ(L"Object not found", pError->GetMsg());
        EXPECT_EQ(55, pError->GetLine());
    }
    EXPECT_EQ(33, errno);
    try {
        // EILSEQ has no mapped code, so the error is 1181 and its text comes from strerror,
        // widened by %hs, with the value in hexadecimal.
        ZTSTD_ThrowErrnoError(EILSEQ, 56);
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_EQ(1181, pError->GetId());
        const std::string strText = std::strerror(EILSEQ);
        wchar_t szwExpected[256];
        swprintf(szwExpected, 256, L"System error 0x%X (%hs)", EILSEQ, strText.c_str());
        EXPECT_STREQ(szwExpected, pError->GetMsg());
    }
}

// NTSTATUS values are converted to Win32 first: 0xC0000022 becomes 5 and then 1184. An HRESULT is
// not unwrapped here, so 0x80070005 gives 1181 although 5 gives 1184.
TEST(Win32Map, StdCodeTable) {
    const struct {
        DWORD dwCode;
        int nStd;
    } rows[] = {
        {0, 1182},    {0x80004005, 1182}, {1, 1194},     {2, 1186},    {3, 1205},    {4, 1213},
        {5, 1184},    {6, 1189},          {7, 1181},     {8, 1183},    {14, 1215},   {39, 1215},
        {112, 1215},  {20, 1209},         {80, 1208},    {183, 1208},  {87, 1187},   {111, 1218},
        {145, 1219},  {234, 1190},        {258, 1197},   {267, 1210},  {998, 1196},  {1117, 1206},
        {1116, 1181}, {0xC0000022, 1184}, {0xC0000034, 1186}, {0xC0000005, 1196}, {0xC0FFFFFF, 1181},
        {0xC0000000, 1181}, {0x80070005, 1181},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.nStd, Win32ErrorToStdCode(row.dwCode)) << std::hex << row.dwCode;
}

// A status without an entry gives 0x80004005. That includes 0xC0070005, whose low word 5 is not
// taken as a Win32 code.
TEST(Win32Map, NtStatusTellingRows) {
    const struct {
        DWORD dwStatus;
        DWORD dwWin32;
    } rows[] = {
        {0, 0},
        {0xC0000005, 998},
        {0xC0000022, 5},
        {0xC0000034, 2},
        {0xC0000001, 31},
        {0xC000009A, 1450},
        {0x80000005, 234},
        {0xC0020001, 1700},
        {0x103, 997},
        {0x40000006, 1303},
        {0x80090300, 1450},
        {0xC0130001, 5039},
        // outside the table
        {0xC0000000, 0x80004005},
        {0xC0FFFFFF, 0x80004005},
        {0xC000038E, 0x80004005},
        {0x00000102, 0x80004005},
        {0x12345678, 0x80004005},
        {0xC0070005, 0x80004005},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.dwWin32, NtStatusToWin32Error(row.dwStatus)) << std::hex << row.dwStatus;
}

TEST(SystemText, MatchesFormatMessageAtRunTime) {
    for (DWORD dwCode : {2u, 5u, 87u, 183u}) {
        std::wstring wstrExpected;
        ASSERT_TRUE(SystemText(dwCode, wstrExpected)) << dwCode;
        std::wstring wstrText;
        EXPECT_TRUE(ZTSTD_GetSystemErrorText(dwCode, wstrText)) << dwCode;
        EXPECT_EQ(wstrExpected, wstrText) << dwCode;
        // The size check keeps size() - 2 from wrapping round on a text shorter than two
        // characters.
        EXPECT_NE(L"\r\n", wstrText.size() >= 2 ? wstrText.substr(wstrText.size() - 2) : L"");
    }
    // An HRESULT made from a Win32 code and an NTSTATUS give the Win32 code's text.
    std::wstring wstrFive, wstrText;
    SystemText(5, wstrFive);
    // Unlike Win32ErrorToStdCode, the text lookup does unwrap this HRESULT to its low word, 5.
    EXPECT_TRUE(ZTSTD_GetSystemErrorText(0x80070005, wstrText));
    EXPECT_EQ(wstrFive, wstrText);
    EXPECT_TRUE(ZTSTD_GetSystemErrorText(0xC0000022, wstrText));
    EXPECT_EQ(wstrFive, wstrText);
}

TEST(SystemText, FallbackWhenTheSystemHasNone) {
    // The fallback text prints this value in decimal, 180150001, while the raised error prints it
    // in hexadecimal without the leading zero.
    const DWORD dwCode = 0x0ABCDEF1;
    std::wstring wstrIgnored;
    if (SystemText(dwCode, wstrIgnored))
        GTEST_SKIP() << "the system knows this code";
    std::wstring wstrText;
    EXPECT_FALSE(ZTSTD_GetSystemErrorText(dwCode, wstrText));
    EXPECT_EQ(L"System error 180150001 occured", wstrText);

    ErrorPtr p = Raise(dwCode, false);  // no text: "?"
    EXPECT_EQ(L"System error 0xABCDEF1 (?)", std::wstring(p->GetMsg()));
}

}  // namespace
