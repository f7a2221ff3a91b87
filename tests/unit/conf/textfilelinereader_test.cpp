/*
 * Checks how the bytes of a text file become lines, depending on the byte order mark or, without
 * one, on the bUtf8Default switch. Most tests write raw bytes into a scratch folder, create a
 * reader over that file and compare each line together with the end state reported right after it.
 * The two reading calls get separate readers, since one pass uses a reader up. The remaining tests
 * cover refused arguments and encodings, interface lookup, sharing the file with writers, and a
 * file in the cloud, where a predicate passed to the creating function makes the reader work on a
 * temporary copy.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "std/base/cpointer.h"
#include "std/conf/textfilereaderimpl.h"
#include "std/conf/zttextfilelinereader.h"
#include "support/error_check.h"
#include "support/framework_up.h"
#include "support/trace_capture.h"
#include "unit/hstd/dataroots_fixture.h"

namespace {

using dataroots_test::ScratchFolder;
using dataroots_test::WriteBytes;

using WideLines = std::vector<std::pair<std::wstring, bool>>;  // line, IsEof after it
using NarrowLines = std::vector<std::pair<std::string, bool>>;

class LineReader : public FrameworkUp {
protected:
    // Overwrites the one file of the fixture on each call, so a reader from an earlier call should
    // be gone by then. The result starts out empty because the creating function refuses a filled
    // pointer.
    ZTSTD::CPointer<ZTSTD::TextFileLineReader> Open(const std::string& strBytes, bool bUtf8Default) {
        WriteBytes(m_wstrFile, strBytes);
        ZTSTD::CPointer<ZTSTD::TextFileLineReader> pReader;
        ZTSTD_CreateTextFileLineReader(m_wstrFile.c_str(), bUtf8Default, &pReader);
        return pReader;
    }

    // Must stay before m_wstrFile, whose initializer asks it for the path; members are initialized
    // in the order of declaration.
    ScratchFolder m_folder{L"linereader"};
    std::wstring m_wstrFile = m_folder.Path() + L"text.txt";
};

// Up to nMax lines through one of the two reading calls, each with IsEof after it.
template <class String>
std::vector<std::pair<String, bool>> ReadAll(ZTSTD::TextFileLineReader* pReader, size_t nMax,
                                             void (ZTSTD::TextFileLineReader::*pfnReadLine)(String&)) {
    std::vector<std::pair<String, bool>> lines;
    // nMax bounds the loop, so a reader that never reports its end fails the comparison instead of
    // hanging the test.
    while (lines.size() < nMax) {
        String line;
        (pReader->*pfnReadLine)(line);
        lines.emplace_back(line, pReader->IsEof());
        // Asked after the read, since the end is reported along with the last line and not by a
        // further, failing read. "a\nb" gives a/false, b/true; a closing line feed adds an empty
        // line with true, and an empty file gives just that one line.
        if (pReader->IsEof())
            break;
    }
    return lines;
}

WideLines ReadAllWide(ZTSTD::TextFileLineReader* pReader, size_t nMax) {
    return ReadAll(pReader, nMax, &ZTSTD::TextFileLineReader::ReadLine);
}

NarrowLines ReadAllNarrow(ZTSTD::TextFileLineReader* pReader, size_t nMax) {
    return ReadAll(pReader, nMax, &ZTSTD::TextFileLineReader::ReadLineA);
}

// The length is passed because a string built from a bare literal would stop at its first zero
// byte, which UTF-16 text is full of.
std::string Bytes(const char* p, size_t n) { return std::string(p, n); }

// A line ends at LF alone; CR and NUL characters are dropped wherever they stand. In
// "a\nb\r\nc\rd\n\re" the lone CRs vanish, which gives a, b, cd and e.
TEST_F(LineReader, EncodingsAndLineEnds) {
    // Traced for "utf-16be": after the mark FE FF come 0061, 000D, 000A, 20AC, 000A. The CR is
    // dropped, each LF closes a line, and the closing one leaves an empty last line, so the result
    // is "a", the euro sign and "". Literals are split where a letter after a hex escape would be
    // read as a further hex digit.
    const struct {
        const char* szName;
        std::string strBytes;
        // Counts only without a mark: the marked UTF-8 row passes false and is still read as
        // UTF-8. For the bytes 80 E9 the switch decides between two replacement characters and the
        // text of the system code page, where the expected characters need one such as 1252.
        bool bUtf8Default;
        // UTF-16 input is taken in whole units: a single byte left at the end is ignored, so FF FE
        // 61 00 62 gives "a". A surrogate without its partner passes through unchanged.
        WideLines wide;
        // The narrow call hands out the file's bytes without conversion, so even invalid UTF-8
        // comes back as it was. UTF-16 has no such narrow form.
        std::optional<NarrowLines> narrow;  // none: ReadLineA refuses with 1192
    } rows[] = {
        {"utf-8 mark, CR LF", "\xEF\xBB\xBF" "a\r\nb\r\n", false,
         {{L"a", false}, {L"b", false}, {L"", true}}, NarrowLines{{"a", false}, {"b", false}, {"", true}}},
        {"invalid utf-8, utf-8 switch", "\x80\xE9", true, {{L"\uFFFD\uFFFD", true}},
         NarrowLines{{"\x80\xE9", true}}},
        {"code page", "\x80\xE9", false, {{L"\u20AC\u00E9", true}}, NarrowLines{{"\x80\xE9", true}}},
        {"utf-8 without mark", "n\xC3\xB6" "de\n", true, {{L"n\u00F6de", false}, {L"", true}},
         NarrowLines{{"n\xC3\xB6" "de", false}, {"", true}}},
        {"utf-16le", Bytes("\xFF\xFE" "a\0\r\0\n\0\xAC\x20", 10), false, {{L"a", false}, {L"\u20AC", true}},
         std::nullopt},
        {"utf-16be", Bytes("\xFE\xFF\0a\0\r\0\n\x20\xAC\0\n", 12), true,
         {{L"a", false}, {L"\u20AC", false}, {L"", true}}, std::nullopt},
        {"utf-16le mark alone", "\xFF\xFE", false, {{L"", true}}, std::nullopt},
        {"utf-16be mark and one byte", Bytes("\xFE\xFF\0", 3), false, {{L"", true}}, std::nullopt},
        {"utf-8 mark alone", "\xEF\xBB\xBF", false, {{L"", true}}, NarrowLines{{"", true}}},
        {"empty", "", false, {{L"", true}}, NarrowLines{{"", true}}},
        {"one byte", "x", false, {{L"x", true}}, NarrowLines{{"x", true}}},
        {"two bytes, no mark", "xy", true, {{L"xy", true}}, NarrowLines{{"xy", true}}},
        {"CR inside a line", "a\rb\n", false, {{L"ab", false}, {L"", true}}, NarrowLines{{"ab", false}, {"", true}}},
        {"LF, CR LF, lone CR", "a\nb\r\nc\rd\n\re", false,
         {{L"a", false}, {L"b", false}, {L"cd", false}, {L"e", true}},
         NarrowLines{{"a", false}, {"b", false}, {"cd", false}, {"e", true}}},
        {"NUL bytes", Bytes("a\0b\0\n\0", 6), false, {{L"ab", false}, {L"", true}},
         NarrowLines{{"ab", false}, {"", true}}},
        {"last line without end", "a\nb", false, {{L"a", false}, {L"b", true}},
         NarrowLines{{"a", false}, {"b", true}}},
        {"empty lines", "\n\r\n\n", false, {{L"", false}, {L"", false}, {L"", false}, {L"", true}},
         NarrowLines{{"", false}, {"", false}, {"", false}, {"", true}}},
        {"utf-16le odd last byte", Bytes("\xFF\xFE" "a\0b", 5), false, {{L"a", true}}, std::nullopt},
        {"utf-16le NUL and CR dropped", Bytes("\xFF\xFE" "a\0\0\0\r\0b\0", 10), false, {{L"ab", true}},
         std::nullopt},
        {"utf-16le lone high surrogate kept", Bytes("\xFF\xFE" "a\0\x00\xD8", 6), false, {{L"a\xD800", true}},
         std::nullopt},
        {"utf-16be lone high surrogate kept", Bytes("\xFE\xFF\0a\xD8\x00", 6), false, {{L"a\xD800", true}},
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szName);
        // The temporary reader dies at the end of this statement, before the next one writes the
        // file again. The limit of 10 lies well above the longest row, so a surplus line would
        // show up.
        EXPECT_EQ(row.wide, ReadAllWide(Open(row.strBytes, row.bUtf8Default), 10));
        auto pReader = Open(row.strBytes, row.bUtf8Default);
        if (row.narrow) {
            EXPECT_EQ(*row.narrow, ReadAllNarrow(pReader, 10));
        } else {
            const auto raised = testsupport::CatchError([&] {
                std::string strLine;
                pReader->ReadLineA(strLine);
            });
            EXPECT_EQ(1192, raised.nCode);
        }
    }
}

TEST_F(LineReader, Utf8EndingMidCharacter) {
    auto pReader = Open("\xEF\xBB\xBF" "ab\xE2\x82", false);
    std::wstring wstrLine;
    pReader->ReadLine(wstrLine);
    EXPECT_TRUE(pReader->IsEof());
    // E2 82 are the first two bytes of a three-byte character. How many replacement characters
    // they yield is left open; the test insists on at least one, and on the text before it staying
    // whole.
    ASSERT_GE(wstrLine.size(), 3u);
    EXPECT_EQ(L"ab", wstrLine.substr(0, 2));
    EXPECT_EQ(L'\uFFFD', wstrLine.back());
}

TEST_F(LineReader, Utf32MarksRefusedAtCreation) {
    // The little-endian UTF-32 mark begins with FF FE, the whole UTF-16 mark, so two bytes are not
    // enough to choose: FF FE 00 00 must be refused and not read as UTF-16 with a NUL.
    for (const std::string& strBytes : {Bytes("\xFF\xFE\0\0", 4), Bytes("\0\0\xFE\xFF", 4),
                                        Bytes("\xFF\xFE\0\0a\0\0\0", 8)}) {
        WriteBytes(m_wstrFile, strBytes);
        ZTSTD::CPointer<ZTSTD::TextFileLineReader> pReader;
        const auto raised =
            testsupport::CatchError([&] { ZTSTD_CreateTextFileLineReader(m_wstrFile.c_str(), true, &pReader); });
        EXPECT_EQ(1192, raised.nCode);
        EXPECT_EQ(nullptr, pReader.Get());
    }
}

TEST_F(LineReader, LongLineAndManyLinesReadWhole) {
    // 1,048,576 characters that must arrive as one line, whatever block size the reader works
    // with.
    const std::string strLong(1 << 20, 'q');
    auto pReader = Open(strLong + "\r\nend", true);
    std::wstring wstrLine;
    pReader->ReadLine(wstrLine);
    EXPECT_EQ(std::wstring(1 << 20, L'q'), wstrLine);
    // The string still holds the long line; the call has to replace its content, not append to it.
    pReader->ReadLine(wstrLine);
    EXPECT_EQ(L"end", wstrLine);
    EXPECT_TRUE(pReader->IsEof());

    std::string strMany;
    for (int i = 0; i < 100000; ++i)
        strMany += std::to_string(i) + "\r\n";
    // Lets the first reader go before Open writes the same file again.
    pReader.Release();
    pReader = Open(strMany, false);
    int nLines = 0;
    // Gathers the comparisons of the loop into one check, so that a single slip does not report
    // thousands of failures.
    bool bInOrder = true;
    for (;;) {
        pReader->ReadLine(wstrLine);
        // The text ends with CR LF, so the line that brings the end is an empty one after the last
        // number. Leaving before the count keeps nLines at 100000.
        if (pReader->IsEof())
            break;
        bInOrder = bInOrder && wstrLine == std::to_wstring(nLines);
        ++nLines;
    }
    EXPECT_EQ(100000, nLines);
    EXPECT_TRUE(bInOrder);
    EXPECT_EQ(L"", wstrLine);
}

TEST_F(LineReader, CreationArguments) {
    ZTSTD::CPointer<ZTSTD::TextFileLineReader> pReader;
    testsupport::RaisedError raised;
    {
        // Level 5 is needed to see both traces, and the block ends the capture before the other
        // creation attempts below.
        TraceCapture capture(5);
        raised = testsupport::CatchError(
            [&] { ZTSTD_CreateTextFileLineReader((m_folder.Path() + L"missing.txt").c_str(), false, &pReader); });
        // The constructor traces what it caught at 5, then at 4, and passes it on.
        std::vector<int> vecLevels;
        for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in"))
            if (t.vecTexts.size() > 1 && t.vecTexts[1] == L"ZTSTDCONF::CTextFileReader::CTextFileReader")
                vecLevels.push_back(t.nLevel);
        EXPECT_EQ((std::vector<int>{5, 4}), vecLevels);
    }
    EXPECT_EQ(1186, raised.nCode);
    EXPECT_EQ(nullptr, pReader.Get());
    // A missing folder is reported with the same code as a missing file; bad arguments have 1187.
    raised = testsupport::CatchError(
        [&] { ZTSTD_CreateTextFileLineReader((m_folder.Path() + L"no\\such\\a.txt").c_str(), false, &pReader); });
    EXPECT_EQ(1186, raised.nCode);

    for (const wchar_t* szwName : {static_cast<const wchar_t*>(nullptr), L""}) {
        raised = testsupport::CatchError([&] { ZTSTD_CreateTextFileLineReader(szwName, false, &pReader); });
        EXPECT_EQ(1187, raised.nCode);
        EXPECT_EQ(L"Bad parameter \"szwFileName\"", raised.wstrMessage);
    }

    pReader = Open("a", false);
    // A plain pointer without a reference of its own: it stays valid only because the refused call
    // leaves pReader alone.
    ZTSTD::TextFileLineReader* pHeld = pReader;
    raised = testsupport::CatchError([&] { ZTSTD_CreateTextFileLineReader(m_wstrFile.c_str(), false, &pReader); });
    EXPECT_EQ(1187, raised.nCode);
    EXPECT_EQ(pHeld, pReader.Get());
    raised = testsupport::CatchError([&] { ZTSTD_CreateTextFileLineReader(m_wstrFile.c_str(), false, nullptr); });
    EXPECT_EQ(1187, raised.nCode);
}

TEST_F(LineReader, QueryInterfaceNames) {
    auto pReader = Open("a", false);
    const struct {
        const char* szName;
        bool bFound;
    } rows[] = {
        {"ZTSTD::ZTBaseQI", true},
        {"ZTSTD::TextFileLineReader", true},
        {"ZTSTD::textfilelinereader", false},
        {"ZTSTD::ConfigFlags", false},
    };
    for (const auto& row : rows) {
        // Has to be null on entry, since QueryInterface refuses a filled pointer even for a name
        // it knows, as the end of this test shows.
        void* pObject = nullptr;
        // Names are compared with their case, and an unknown one gives false and a null pointer
        // without raising.
        EXPECT_EQ(row.bFound, pReader->QueryInterface(row.szName, &pObject)) << row.szName;
        EXPECT_EQ(row.bFound, pObject != nullptr) << row.szName;
        if (pObject) {
            // Both names give the one interface of the reader.
            EXPECT_EQ(static_cast<ZTSTD::ZTBaseQI*>(pReader.Get()), pObject) << row.szName;
            // A successful lookup hands out a reference, which has to be given back here.
            static_cast<ZTSTD::ZTBaseQI*>(pObject)->Release();
        }
    }
    void* pFull = pReader.Get();
    const auto raised = testsupport::CatchError([&] { pReader->QueryInterface("ZTSTD::ZTBaseQI", &pFull); });
    EXPECT_EQ(1187, raised.nCode);
    EXPECT_EQ(L"Bad parameter \"ppObject\"", raised.wstrMessage);
}

TEST_F(LineReader, OthersMayWriteWhileOpenAndTheOpenIsTraced) {
    // Started before Open, because the trace looked for below is written during creation.
    TraceCapture capture(4);
    auto pReader = Open("first\nsecond\n", false);
    // Opening for writing succeeds only if the reader's own handle shares write access; this call
    // in turn must share reading, or it would clash with the reader.
    HANDLE hWriter = CreateFileW(m_wstrFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, hWriter) << GetLastError();
    if (hWriter != INVALID_HANDLE_VALUE)
        CloseHandle(hWriter);
    std::wstring wstrLine;
    pReader->ReadLine(wstrLine);
    EXPECT_EQ(L"first", wstrLine);

    const auto traces = capture.StartingWith(L"CTextFileReader::CTextFileReader('%ls')\n");
    ASSERT_EQ(1u, traces.size());
    EXPECT_EQ(4, traces[0].nLevel);
    EXPECT_EQ(L"ZTSTDCONF", traces[0].wstrModule);
    EXPECT_EQ(std::vector<std::wstring>{m_wstrFile}, traces[0].vecTexts);
}

// The local copies of cloud files lie in the temporary root as "*.cloud".
std::set<std::wstring> CloudCopies() {
    wchar_t szwTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szwTemp);
    // Names and not just a count, so that comparing two snapshots also notices one file replaced
    // by another. Comparing works as long as nothing else adds or removes "*.cloud" files
    // meanwhile.
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((std::wstring(szwTemp) + L"*.cloud").c_str(), &data);
    // Without a match the search fails to start, and the set stays empty.
    if (hFind != INVALID_HANDLE_VALUE) {
        do
            names.insert(data.cFileName);
        while (FindNextFileW(hFind, &data));
        FindClose(hFind);
    }
    return names;
}

// Claims every file to be in the cloud, which forces the way through the local copy for an
// ordinary file.
bool InCloud(const std::wstring&) { return true; }

TEST_F(LineReader, CloudFileIsReadFromALocalCopyThatGoesWithTheReader) {
    const std::set<std::wstring> before = CloudCopies();
    WriteBytes(m_wstrFile, "\xEF\xBB\xBF" "remote\r\nsecond");
    ZTSTD::CPointer<ZTSTD::TextFileLineReader> pReader;
    ZTSTDCONF::CreateTextFileReader(m_wstrFile.c_str(), false, InCloud, &pReader);
    EXPECT_EQ(before.size() + 1, CloudCopies().size());
    // The reader holds the copy, not the file: the file can go meanwhile.
    EXPECT_TRUE(DeleteFileW(m_wstrFile.c_str()));
    EXPECT_EQ((WideLines{{L"remote", false}, {L"second", true}}), ReadAllWide(pReader, 5));
    // Dropping the last reference is what deletes the copy, so this has to come before the folder
    // is compared.
    pReader.Release();
    EXPECT_EQ(before, CloudCopies());

    // A failed construction leaves no copy behind, nor does a failed copy.
    WriteBytes(m_wstrFile, Bytes("\0\0\xFE\xFF", 4));
    auto raised = testsupport::CatchError(
        [&] { ZTSTDCONF::CreateTextFileReader(m_wstrFile.c_str(), false, InCloud, &pReader); });
    EXPECT_EQ(1192, raised.nCode);
    EXPECT_EQ(nullptr, pReader.Get());
    EXPECT_EQ(before, CloudCopies());
    raised = testsupport::CatchError([&] {
        ZTSTDCONF::CreateTextFileReader((m_folder.Path() + L"missing.txt").c_str(), false, InCloud, &pReader);
    });
    // Only the fact of an error is checked, not its code, unlike the 1186 of a missing file that
    // is opened directly.
    EXPECT_TRUE(raised.bRaised);
    EXPECT_EQ(nullptr, pReader.Get());
    EXPECT_EQ(before, CloudCopies());
}

}  // namespace
