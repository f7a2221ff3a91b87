/*
 * Checks three registry string readers against values written byte by byte, malformed ones
 * included. Each test is a table: a row names a case, the raw type and bytes to store, and what
 * the reader should make of them. RegReaderTest stores the rows one after the other through its
 * TestRegKey base and hands the value's name to a check, which calls the reader on the same key.
 * The readers differ in strictness: ReadRegString gives an empty text for malformed data, while
 * RegQueryWString and RegQueryMultiWString tolerate a missing final NUL and report a wrong type by
 * a result code.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "std/win32/ztregquery.h"
#include "rovik/ombrel/regstring.h"
#include "testregkey.h"

namespace {

// The characters of a literal, embedded NULs included, without the literal's own terminator.
template <size_t N>
std::vector<BYTE> Chars(const wchar_t (&text)[N])
{
    // N counts the terminator the compiler adds, so N - 1 leaves just what was typed: L"hello\0"
    // gives six characters, the last a NUL. The length has to be passed, or the string would stop
    // at the first embedded NUL.
    return WideBytes(std::wstring(text, N - 1));
}

// Makes odd sizes: the 4 bytes of L"ab" become 3, which cuts the second character in half.
std::vector<BYTE> DropLastByte(std::vector<BYTE> bytes)
{
    bytes.pop_back();
    return bytes;
}

std::vector<BYTE> AddByte(std::vector<BYTE> bytes)
{
    // A byte other than zero, so the stray half character cannot pass for part of a terminator.
    bytes.push_back(0x41);
    return bytes;
}

std::vector<BYTE> Dword(DWORD dw)
{
    // Copies the number as it lies in memory. On little-endian Windows 0x00410041 becomes 41 00 41
    // 00, which would read as "AA" if the type were ignored.
    const BYTE* p = reinterpret_cast<const BYTE*>(&dw);
    return std::vector<BYTE>(p, p + sizeof(dw));
}

// A text of n characters that is not periodic in 4096 bytes, and its bytes with a terminator.
std::wstring LongText(size_t n)
{
    std::wstring text;
    // Each run of 26 characters holds every letter once, and i / 26 shifts the next run by one.
    // Characters 2048 places (4096 bytes) apart differ by 10 or 11 letters, so a reader that
    // repeats or skips a buffer gives a visibly different text.
    for (size_t i = 0; i < n; ++i) text += static_cast<wchar_t>(L'a' + (i * 7 + i / 26) % 26);
    return text;
}
// Adds 2 bytes for the NUL, so 2047 characters fill 4096 bytes exactly and 2048 need 4098.
std::vector<BYTE> Terminated(const std::wstring& text)
{
    return WideBytes(text + L'\0');
}

// What every row names and writes: the value, or none when it is absent.
struct RowValue {
    const char* szCase;
    // When false, value is left empty and the reader is expected to find nothing under the name.
    bool bPresent;
    RawValue value;
};

// An aggregate with a base, so a row can be written as one flat list: the members of RowValue
// first, then the expected text.
struct StringRow : RowValue {
    std::wstring wstrExpected;
};

// A row of the readers that return a result code beside what they read.
template <class Read>
struct ResultRow : RowValue {
    // The code the reader must return. In the rows that expect an error, expected is empty,
    // because the output has to be cleared too.
    LONG nExpectedResult;
    Read expected;
};
using QueryRow = ResultRow<std::wstring>;
using MultiRow = ResultRow<std::vector<std::wstring>>;

// Shared by the three readers. Each alias below gives the same class another name, so the tests
// are listed under the reader they cover.
class RegReaderTest : public TestRegKey {
protected:
    // Writes each row's value in turn and checks what the reader makes of it
    // under the row's name.
    template <class Row, class Check>
    void ForEachRow(const std::vector<Row>& rows, Check check)
    {
        for (const Row& row : rows) {
            // Lives for one pass of the loop, so a failure inside check is reported with the name
            // of its row.
            SCOPED_TRACE(row.szCase);
            check(row, PutRowValue(row.bPresent, row.value));
        }
    }
};

using ReadRegStringTest = RegReaderTest;
using RegQueryWStringTest = RegReaderTest;
using RegQueryMultiWStringTest = RegReaderTest;

TEST_F(ReadRegStringTest, AcceptsOnlyWellFormedStringsAndReturnsTheFirst)
{
    // A plain string needs an even size and a NUL as its last character; a multi-string needs two.
    // Otherwise the result is empty, even if readable text is there: "one" with a single NUL is
    // accepted as REG_SZ but refused as REG_MULTI_SZ. The sizes around 4096 bytes cover the step
    // from a first buffer to a larger one.
    const std::vector<StringRow> rows = {
        { "REG_SZ", true, { REG_SZ, Chars(L"hello\0") }, L"hello" },
        { "REG_EXPAND_SZ is not expanded", true, { REG_EXPAND_SZ, Chars(L"%WINDIR%\\x\0") }, L"%WINDIR%\\x" },
        { "embedded NUL ends the text", true, { REG_SZ, Chars(L"ab\0cd\0") }, L"ab" },
        { "single NUL", true, { REG_SZ, Chars(L"\0") }, L"" },
        { "odd size (3 bytes)", true, { REG_SZ, DropLastByte(Chars(L"ab")) }, L"" },
        { "odd size with final NUL byte", true, { REG_SZ, DropLastByte(Chars(L"ab\0")) }, L"" },
        { "odd size after a final NUL", true, { REG_SZ, AddByte(Chars(L"a\0")) }, L"" },
        { "no final NUL", true, { REG_SZ, Chars(L"abc") }, L"" },
        { "size 0", true, { REG_SZ, {} }, L"" },
        { "REG_MULTI_SZ gives its first string", true, { REG_MULTI_SZ, Chars(L"one\0two\0\0") }, L"one" },
        { "REG_MULTI_SZ of one NUL", true, { REG_MULTI_SZ, Chars(L"\0") }, L"" },
        { "REG_MULTI_SZ of two NULs", true, { REG_MULTI_SZ, Chars(L"\0\0") }, L"" },
        { "REG_MULTI_SZ without its double NUL", true, { REG_MULTI_SZ, Chars(L"one\0") }, L"" },
        { "REG_MULTI_SZ without any NUL", true, { REG_MULTI_SZ, Chars(L"one") }, L"" },
        { "REG_MULTI_SZ of odd size", true, { REG_MULTI_SZ, DropLastByte(Chars(L"one\0\0")) }, L"" },
        { "REG_MULTI_SZ of odd size after its double NUL", true, { REG_MULTI_SZ, AddByte(Chars(L"one\0\0")) }, L"" },
        { "REG_DWORD", true, { REG_DWORD, Dword(0x00410041) }, L"" },
        { "REG_BINARY holding a text", true, { REG_BINARY, Chars(L"a\0") }, L"" },
        { "REG_NONE holding a text", true, { REG_NONE, Chars(L"a\0") }, L"" },
        { "missing", false, {}, L"" },
        { "exactly the first buffer (4096 bytes)", true, { REG_SZ, Terminated(LongText(2047)) }, LongText(2047) },
        { "one character more than the first buffer", true, { REG_SZ, Terminated(LongText(2048)) }, LongText(2048) },
        { "large value", true, { REG_SZ, Terminated(LongText(100000)) }, LongText(100000) },
        { "large REG_MULTI_SZ", true, { REG_MULTI_SZ, Terminated(LongText(5000) + L'\0' + L"second" + L'\0') },
          LongText(5000) },
        { "large value without final NUL", true, { REG_SZ, WideBytes(LongText(5000)) }, L"" },
    };
    ForEachRow(rows, [&](const StringRow& row, const wchar_t* szwName) {
        const CStringW strRead = ReadRegString(m_key, szwName);
        EXPECT_EQ(strRead.GetLength(), static_cast<int>(row.wstrExpected.size()));
        // Compared through EXPECT_TRUE, so a mismatch does not print 100000 characters; the length
        // check above gives the first hint.
        EXPECT_TRUE(strRead.str() == row.wstrExpected);
    });
}

TEST_F(RegQueryWStringTest, ReadsStringTypesAndRefusesOthers)
{
    // More lenient than ReadRegString: text without a final NUL is accepted, and an odd last byte
    // is completed to a whole character. The type is refused only when there is data, so an empty
    // REG_BINARY still succeeds with an empty text.
    const std::vector<QueryRow> rows = {
        { "REG_SZ", true, { REG_SZ, Chars(L"abc\0") }, ERROR_SUCCESS, L"abc" },
        { "REG_EXPAND_SZ is not expanded", true, { REG_EXPAND_SZ, Chars(L"%TEMP%\0") }, ERROR_SUCCESS, L"%TEMP%" },
        { "embedded NUL ends the text", true, { REG_SZ, Chars(L"ab\0cd\0") }, ERROR_SUCCESS, L"ab" },
        { "no final NUL", true, { REG_SZ, Chars(L"abc") }, ERROR_SUCCESS, L"abc" },
        // Three bytes: the third is the low byte of a second character.
        { "odd size stays inside the buffer", true, { REG_SZ, DropLastByte(Chars(L"ab")) }, ERROR_SUCCESS, L"ab" },
        { "size 0", true, { REG_SZ, {} }, ERROR_SUCCESS, L"" },
        { "size 0 of another type", true, { REG_BINARY, {} }, ERROR_SUCCESS, L"" },
        { "REG_MULTI_SZ", true, { REG_MULTI_SZ, Chars(L"a\0\0") }, ERROR_BAD_CONFIGURATION, L"" },
        { "REG_DWORD", true, { REG_DWORD, Dword(7) }, ERROR_BAD_CONFIGURATION, L"" },
        { "REG_BINARY", true, { REG_BINARY, Chars(L"a\0") }, ERROR_BAD_CONFIGURATION, L"" },
        { "missing", false, {}, ERROR_FILE_NOT_FOUND, L"" },
        { "large value", true, { REG_SZ, Terminated(LongText(100000)) }, ERROR_SUCCESS, LongText(100000) },
    };
    ForEachRow(rows, [&](const QueryRow& row, const wchar_t* szwName) {
        // Filled beforehand to show that the old text is replaced on success and cleared on
        // failure.
        std::wstring wstrRead = L"left from before";
        EXPECT_EQ(RegQueryWString(m_key, wstrRead, szwName), row.nExpectedResult);
        EXPECT_EQ(wstrRead.size(), row.expected.size());
        EXPECT_TRUE(wstrRead == row.expected);
    });
}

TEST_F(RegQueryMultiWStringTest, ReadsStringsUpToTheFirstEmptyOne)
{
    // The list ends at the first empty string or at the end of the data, whichever comes first. So
    // "a", "", "b" gives just "a", a leading empty string gives no strings, and "a\0b" without a
    // final NUL still gives both. Unlike the single-string reader, this one refuses REG_SZ and
    // REG_EXPAND_SZ.
    const std::vector<MultiRow> rows = {
        { "two strings", true, { REG_MULTI_SZ, Chars(L"a\0bb\0\0") }, ERROR_SUCCESS, { L"a", L"bb" } },
        { "empty multi-string (one NUL)", true, { REG_MULTI_SZ, Chars(L"\0") }, ERROR_SUCCESS, {} },
        { "empty multi-string (two NULs)", true, { REG_MULTI_SZ, Chars(L"\0\0") }, ERROR_SUCCESS, {} },
        { "first empty string stops the list", true, { REG_MULTI_SZ, Chars(L"a\0\0b\0\0") }, ERROR_SUCCESS, { L"a" } },
        { "leading empty string", true, { REG_MULTI_SZ, Chars(L"\0a\0\0") }, ERROR_SUCCESS, {} },
        { "single final NUL", true, { REG_MULTI_SZ, Chars(L"a\0b\0") }, ERROR_SUCCESS, { L"a", L"b" } },
        { "no final NUL", true, { REG_MULTI_SZ, Chars(L"a\0b") }, ERROR_SUCCESS, { L"a", L"b" } },
        { "size 0", true, { REG_MULTI_SZ, {} }, ERROR_SUCCESS, {} },
        { "REG_SZ", true, { REG_SZ, Chars(L"a\0") }, ERROR_BAD_CONFIGURATION, {} },
        { "REG_EXPAND_SZ", true, { REG_EXPAND_SZ, Chars(L"a\0") }, ERROR_BAD_CONFIGURATION, {} },
        { "REG_DWORD", true, { REG_DWORD, Dword(1) }, ERROR_BAD_CONFIGURATION, {} },
        { "missing", false, {}, ERROR_FILE_NOT_FOUND, {} },
        { "large strings", true,
          { REG_MULTI_SZ, WideBytes(LongText(3000) + L'\0' + LongText(4000) + L'\0' + L'\0') }, ERROR_SUCCESS,
          { LongText(3000), LongText(4000) } },
    };
    ForEachRow(rows, [&](const MultiRow& row, const wchar_t* szwName) {
        // Holds an entry already, so a reader that appended to the list or left it alone on
        // failure would be caught.
        std::vector<std::wstring> vecRead = { L"left from before" };
        EXPECT_EQ(RegQueryMultiWString(m_key, vecRead, szwName), row.nExpectedResult);
        EXPECT_TRUE(vecRead == row.expected) << "got " << vecRead.size() << " strings";
    });
}

}  // namespace
