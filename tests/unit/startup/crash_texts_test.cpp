// The texts the crash path builds in fixed buffers: the tool's command line,
// the names, the event text.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/ztcrashevent.h"
#include "common/ztdumproutine.h"
#include "common/ztdumpsetup.h"
#include "common/ztfixedtext.h"
#include "support/argument_quoting.h"
#include "support/case_table.h"

namespace {

using ZTDUMPER::FixedText;

// Runs the shared quoting cases through AppendQuoted, then checks that QuotedLength predicts the
// same size. The predicted length includes the added quotes and escapes but not the terminator, so
// a caller must allow one more character.
TEST(CrashTexts, ArgumentsAreQuotedByTheRunTimesRules) {
    testsupport::ExpectQuotesByTheRunTimesRules([](const wchar_t* szwIn) {
        wchar_t szwBuffer[64];
        FixedText text(szwBuffer, 64);
        text.AppendQuoted(szwIn);
        return std::wstring(text.Get());
    });
    for (const auto& c : testsupport::kQuotedArguments)
        EXPECT_EQ(std::wstring(c.expected).size(), FixedText::QuotedLength(c.in)) << c.in;
}

// The capacity counts the terminator: six characters hold abc, the first two digits of 1234567 and
// the null. A number is cut in the middle like any text, so IsCut is the way to notice it.
TEST(CrashTexts, FixedTextCutsAtItsCapacity) {
    wchar_t szwBuffer[6];
    FixedText text(szwBuffer, 6);
    text.Append(L"abc").AppendDecimal(1234567);
    EXPECT_STREQ(L"abc12", text.Get());
    EXPECT_TRUE(text.IsCut());
    wchar_t szwHex[16];
    FixedText hex(szwHex, 16);
    // AppendHex writes capitals without a 0x prefix or padding, and zero still gives one digit.
    hex.AppendHex(0xC00000FD).Append(L' ').AppendHex(0);
    EXPECT_STREQ(L"C00000FD 0", hex.Get());
}

TEST(CrashTexts, ToolCommandLine) {
    wchar_t szwLine[521];
    // An arbitrary address that is never read through; it appears in the line in decimal, behind
    // the process id and an asterisk.
    const void* pInfo = reinterpret_cast<const void*>(static_cast<uintptr_t>(1234567));
    ZTDUMPER::BuildToolCommandLine(L"C:\\p\\\\ztdumper.exe", 42, pInfo, L"C:\\p\\\\~dumps\\diagx.dmp", false, L"",
                                   szwLine, 521);
    // With no message box and no suffix, the box's slot stays empty between two blanks and the
    // --stp part is missing altogether.
    EXPECT_STREQ(L"\"C:\\p\\\\ztdumper.exe\" 42*1234567 \"C:\\p\\\\~dumps\\diagx.dmp\"  -proj \"TQP\"", szwLine);
    ZTDUMPER::BuildToolCommandLine(L"t.exe", 1, pInfo, L"d.dmp", true, L"A", szwLine, 521);
    EXPECT_STREQ(L"\"t.exe\" 1*1234567 \"d.dmp\" --messagebox -proj \"TQP\" --stp \"A\"", szwLine);
    // A suffix that does not fit whole is left out.
    const std::wstring wstrLong(600, L'x');
    // 600 characters cannot fit into 521. The option goes together with its value, so the tool
    // sees neither a cut suffix nor an --stp without a value, and the rest of the line is intact.
    ZTDUMPER::BuildToolCommandLine(L"t.exe", 1, pInfo, L"d.dmp", false, wstrLong.c_str(), szwLine, 521);
    EXPECT_STREQ(L"\"t.exe\" 1*1234567 \"d.dmp\"  -proj \"TQP\"", szwLine);
}

TEST(CrashTexts, ModuleNameAndSuffixRules) {
    const auto moduleName = [](const wchar_t* szwFile) {
        wchar_t szwName[ZTDUMPER::kModuleNameChars];
        ZTDUMPER::BuildModuleName(szwFile, szwName, ZTDUMPER::kModuleNameChars);
        return std::wstring(szwName);
    };
    // The text from the last dot on is dropped first, then everything but letters and digits:
    // a.b.exe becomes a.b and then ab. If nothing is left, as with -.exe or an empty name, the
    // word module stands in, so the name is never empty.
    testsupport::ExpectEachMapsTo(moduleName, {
        {L"my-app 2.exe", L"myapp2"}, {L"ombrel.exe", L"ombrel"}, {L"-.exe", L"module"},
        {L"a.b.exe", L"ab"},          {L"noext", L"noext"},        {L"", L"module"},
    });
    // Of 300 letters 255 remain; an overlong name is shortened, not replaced.
    const std::wstring wstrLong(300, L'a');
    wchar_t szwName[ZTDUMPER::kModuleNameChars];
    ZTDUMPER::BuildModuleName((wstrLong + L".exe").c_str(), szwName, ZTDUMPER::kModuleNameChars);
    EXPECT_EQ(255u, std::wstring(szwName).size());

    // Blanks and dots inside a suffix are accepted. Refused are the empty suffix, separators, the
    // colon, quotes, control characters and wildcards, each of which would change or break the
    // folder path.
    EXPECT_TRUE(ZTDUMPER::IsSuffixUsableInPath(L"node2"));
    EXPECT_TRUE(ZTDUMPER::IsSuffixUsableInPath(L"a b.c"));
    for (const wchar_t* szw : {L"", L"a\\b", L"a/b", L"a:b", L"a\"b", L"a\tb", L"a*b", L"a|b"})
        EXPECT_FALSE(ZTDUMPER::IsSuffixUsableInPath(szw)) << szw;
}

TEST(CrashTexts, DumpFolderAndToolBesideTheProgram) {
    ZTDUMPER::DumpSetup setup{};
    ZTDUMPER::PrepareDumpSetup(L"C:\\no such folder\\my-app 2.exe", L"A", setup);
    // The folder part keeps its own backslash and another is added, hence the doubled one; Windows
    // treats the two as one separator. The path ends with a backslash, ready for a file name.
    EXPECT_STREQ(L"C:\\no such folder\\\\~dumps_A\\", setup.szwDumpFolder);
    EXPECT_STREQ(L"myapp2", setup.szwModuleName);
    EXPECT_STREQ(L"A", setup.szwSuffix);
    // No tool there, and no other place is tried.
    EXPECT_STREQ(L"", setup.szwToolPath);
    const std::wstring wstrLong(150, L's');
    ZTDUMPER::PrepareDumpSetup(L"C:\\x.exe", wstrLong.c_str(), setup);
    // The stored suffix is cut, here from 150 to 99 characters, unlike on the command line, where
    // one that does not fit is left out.
    EXPECT_EQ(99u, std::wstring(setup.szwSuffix).size());
}

TEST(CrashTexts, EventTextNamesTheCode) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
    record.ExceptionAddress = reinterpret_cast<void*>(0x401000);
    wchar_t szwText[ZTDUMPER::kEventTextChars];
    // The thread id is printed as eight hex digits, 0x24 becoming 0x00000024, while the process id
    // stays decimal.
    ZTDUMPER::FormatCrashEventText(&record, 0x24, 77, L"ombrel", szwText, ZTDUMPER::kEventTextChars);
    EXPECT_STREQ(L"Unhandled exception 0xC0000094 (EXCEPTION_INT_DIVIDE_BY_ZERO) occurred at address 0x00401000 on "
                 L"thread 0x00000024 in process 77 (ombrel)",
                 szwText);
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    // For an access violation Windows puts the kind of access in the first parameter, 0 for a read
    // and 1 for a write, and the address in the second. They become the "for write" tail and
    // 0x0000DEAD.
    record.ExceptionInformation[0] = 1;
    record.ExceptionInformation[1] = 0xDEAD;
    ZTDUMPER::FormatCrashEventText(&record, 0x24, 77, L"ombrel", szwText, ZTDUMPER::kEventTextChars);
    EXPECT_STREQ(L"Exception access violation occurred at address 0x00401000 on thread 0x00000024 in process 77 "
                 L"(ombrel) while accessing address 0x0000DEAD for write",
                 szwText);
    // Cut to the buffer, still terminated.
    ZTDUMPER::FormatCrashEventText(&record, 0x24, 77, L"ombrel", szwText, 10);
    // Nine characters and the terminator fill the ten.
    EXPECT_EQ(9u, std::wstring(szwText).size());

    const DWORD adwNamed[] = {
        EXCEPTION_ACCESS_VIOLATION, EXCEPTION_GUARD_PAGE, EXCEPTION_DATATYPE_MISALIGNMENT, EXCEPTION_BREAKPOINT,
        EXCEPTION_SINGLE_STEP, EXCEPTION_IN_PAGE_ERROR, EXCEPTION_INVALID_HANDLE, EXCEPTION_ILLEGAL_INSTRUCTION,
        EXCEPTION_NONCONTINUABLE_EXCEPTION, EXCEPTION_INVALID_DISPOSITION, EXCEPTION_ARRAY_BOUNDS_EXCEEDED,
        EXCEPTION_FLT_DENORMAL_OPERAND, EXCEPTION_FLT_DIVIDE_BY_ZERO, EXCEPTION_FLT_INEXACT_RESULT,
        EXCEPTION_FLT_INVALID_OPERATION, EXCEPTION_FLT_OVERFLOW, EXCEPTION_FLT_STACK_CHECK, EXCEPTION_FLT_UNDERFLOW,
        EXCEPTION_INT_DIVIDE_BY_ZERO, EXCEPTION_INT_OVERFLOW, EXCEPTION_PRIV_INSTRUCTION, EXCEPTION_STACK_OVERFLOW};
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and not the full name.
    for (DWORD dwCode : adwNamed)
        EXPECT_EQ(0, std::string(ZTDUMPER::ExceptionCodeName(dwCode)).rfind("EXCEPTION_", 0)) << dwCode;
    EXPECT_STREQ("?", ZTDUMPER::ExceptionCodeName(0xC0000374));
    EXPECT_STREQ("?", ZTDUMPER::ExceptionCodeName(0xEBADC0DE));
}

// These words begin the dump file names, such as diag in diagcrashchild.dmp. A code without a word
// falls back to its hex form with 0x, so different exceptions still get different names.
TEST(CrashTexts, ReasonWords) {
    const auto reasonWord = [](DWORD dwCode) {
        wchar_t szwBuffer[32];
        FixedText text(szwBuffer, 32);
        ZTDUMPER::AppendReasonWord(dwCode, text);
        return std::wstring(text.Get());
    };
    testsupport::ExpectEachMapsTo<DWORD>(reasonWord, {
        {0xEBADC0DE, L"abnormal"}, {0xEEEDF00D, L"nomemory"},   {0x22849FDF, L"diag"},
        {0x42849FD0, L"tal"},      {0xC00000FD, L"0xC00000FD"}, {0x80000003, L"0x80000003"},
    });
}

}  // namespace
