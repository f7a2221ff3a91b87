/*
 * Checks how an error's message is made from a format and its arguments, and how the texts used as
 * formats are registered and looked up. A text given at creation is the format; without one, the
 * text registered for module and code is used, and if there is none the message is empty. The
 * later tests work on the registry itself, which is shared by the process, so the test that adds a
 * module of its own also removes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

// Passes one wide argument at most. It reaches a variable argument list unchecked, so a format
// given here has to expect a wide string, as %ls does.
ErrorPtr Make(const wchar_t* szwModule, int nCode, const wchar_t* szwText, const wchar_t* szwArg) {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, szwModule, nCode, "make.cpp", 12, szwText, szwArg);
    return ErrorPtr(p);
}

TEST(ErrorFormat, RegisteredTextIsTheFormat) {
    try {
        // The registered text for 1187 takes a narrow string, unlike that for 1185 further down,
        // which gets a wide one; the argument has to match the conversion in the text.
        ZTERR_throwError(L"ZTSTD", 1187, "raise.cpp", 42, nullptr, "pData");
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_STREQ(L"Bad parameter \"pData\"", pError->GetMsg());
        EXPECT_STREQ(L"ZTSTD", pError->GetModule());
        EXPECT_EQ(1187, pError->GetId());
        EXPECT_EQ(0, pError->GetErrorSubcode());
        EXPECT_STREQ("raise.cpp", pError->GetFileName());
        EXPECT_EQ(42, pError->GetLine());
    }
}

TEST(ErrorFormat, UnknownCodeWithoutTextGivesEmptyMessage) {
    EXPECT_STREQ(L"", Make(L"ZTSTD", 4711, nullptr, nullptr)->GetMsg());
    EXPECT_STREQ(L"", Make(L"NOSUCHMODULE", 1187, nullptr, nullptr)->GetMsg());
    // A null module name is stored as an empty string, so GetModule() can be compared without a
    // null check.
    EXPECT_STREQ(L"", Make(nullptr, 1187, nullptr, nullptr)->GetModule());
}

TEST(ErrorFormat, CrtConversionsAreUsed) {
    // %s in a wide format takes a wide text, as the C run-time has it.
    EXPECT_STREQ(L"[abc]", Make(L"T", 1, L"[%s]", L"abc")->GetMsg());
    ZTERR::Error* p = nullptr;
    // %hs takes narrow and %ls wide text whatever the width of the format; 255u printed with %X
    // gives FF. The null file name comes back as an empty string.
    ZTERR_CreateError(&p, L"T", 1, nullptr, 0, L"%hs|%ls|%d|0x%X", "narrow", L"wide", -5, 255u);
    ErrorPtr hold(p);
    EXPECT_STREQ(L"narrow|wide|-5|0xFF", p->GetMsg());
    EXPECT_STREQ("", p->GetFileName());
}

TEST(ErrorFormat, LengthsAroundTheBufferSizes) {
    // The lengths lie on and next to powers of two, where a buffer that grows or forgets the
    // terminator would show. 8191 is the longest text kept whole.
    for (size_t n : {0u, 1u, 126u, 127u, 128u, 129u, 255u, 256u, 257u, 4095u, 4096u, 8190u, 8191u}) {
        const std::wstring wstrText(n, L'x');
        EXPECT_EQ(wstrText, Make(L"T", 1, L"%ls", wstrText.c_str())->GetMsg()) << n;
    }
}

TEST(ErrorFormat, LongMessageIsCutAt8191) {
    for (size_t n : {8192u, 8193u, 20000u}) {
        std::wstring wstrText(n, L'y');
        // The different first character shows that the start of the text is kept and the end is
        // cut off, which a run of equal letters could not tell.
        wstrText[0] = L'A';
        const std::wstring wstrMessage = Make(L"T", 1, L"%ls", wstrText.c_str())->GetMsg();
        EXPECT_EQ(8191u, wstrMessage.size()) << n;
        EXPECT_EQ(wstrText.substr(0, 8191), wstrMessage) << n;
    }
}

// SetMessage takes a va_list, so a function with variable arguments is needed to build one. The
// error is the named parameter, which lets a smart pointer convert to a plain pointer before the
// call.
void SetMessageAgain(ZTERR::Error* pError, ...) {
    va_list args;
    va_start(args, pError);
    pError->SetMessage(args);
    va_end(args);
}

TEST(ErrorFormat, SetMessageFormatsTheTemplateAgain) {
    ErrorPtr p = Make(L"ZTSTD", 1185, nullptr, L"first");
    EXPECT_STREQ(L"Object first is not initialized", p->GetMsg());
    // The error keeps its format, not only the finished message, so new arguments can be put into
    // the same text.
    SetMessageAgain(p, L"second");
    EXPECT_STREQ(L"Object second is not initialized", p->GetMsg());
}

// Code 2 stands in both tables, which shows that the later registration wins, while 1 and 3 show
// that the rows of both are kept.
const ZTERR::ErrorTableEntry kFirstTable[] = {{1, L"one %ls"}, {2, L"two"}};
const ZTERR::ErrorTableEntry kSecondTable[] = {{2, L"TWO"}, {3, L"three"}};

TEST(ErrorTexts, SecondTableAddsAndReplacesAndUnregisterEmpties) {
    ZTERR_RegisterModuleErrorTexts(L"TESTMOD", kFirstTable, 2);
    ZTERR_RegisterModuleErrorTexts(L"TESTMOD", kSecondTable, 2);
    ZTERR_RegisterModuleErrorTexts(L"TESTMOD", nullptr, 5);  // ignored
    // A count of 0 changes nothing either: had the first table been taken again, code 2 would read
    // "two" below and not "TWO".
    ZTERR_RegisterModuleErrorTexts(L"TESTMOD", kFirstTable, 0);
    EXPECT_STREQ(L"one arg", Make(L"TESTMOD", 1, nullptr, L"arg")->GetMsg());
    EXPECT_STREQ(L"TWO", Make(L"TESTMOD", 2, nullptr, nullptr)->GetMsg());
    EXPECT_STREQ(L"three", Make(L"TESTMOD", 3, nullptr, nullptr)->GetMsg());
    EXPECT_STREQ(L"", Make(L"testmod", 3, nullptr, nullptr)->GetMsg());  // names are case-sensitive
    std::wstring wstrText;
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Template, L"TESTMOD", 3, wstrText));
    ZTERR_UnregisterModuleErrorTexts(L"TESTMOD");
    ZTERR_UnregisterModuleErrorTexts(L"NEVERREGISTERED");
    EXPECT_STREQ(L"", Make(L"TESTMOD", 3, nullptr, nullptr)->GetMsg());
}

TEST(ErrorTexts, CoreTablesAreRegistered) {
    // The rows take the first and last code of each message table and of the templates, so a table
    // registered too short or shifted by one is noticed.
    struct Row {
        ZTERR::TextKind kind;
        const wchar_t* szwModule;
        int nCode;
        const wchar_t* szwText;
    } rows[] = {
        {ZTERR::TextKind::Message, L"ZTSTD", 1180, L"No error"},
        {ZTERR::TextKind::Message, L"ZTSTD", 1231, L"Failed attribute check, incorrect data"},
        {ZTERR::TextKind::Message, L"ZTDB", 1950, L"Generic db error: \"%ls\""},
        {ZTERR::TextKind::Message, L"ZTDB", 1967, L"Unexpected I/O error. Possibly out of disk space."},
        {ZTERR::TextKind::Message, L"ZTSTDCONF", 2300, L"Internal error: %ls"},
        {ZTERR::TextKind::Message, L"ZTSTDCONF", 2319, L"Unpaired brackets %ls"},
        {ZTERR::TextKind::Template, L"ZTSTD", 1, L"Error %1 ('%2') occured while opening file '%3'"},
        {ZTERR::TextKind::Template, L"ZTSTD", 18, L"Error 'Access is denied' occured"},
        {ZTERR::TextKind::Template, L"ZTSTD", 25,
         L"Setting ACLs for multiple objects on host %3 resulted in error %1 ('%2')"},
    };
    for (const Row& row : rows) {
        std::wstring wstrText;
        EXPECT_TRUE(ZTERR_LookupText(row.kind, row.szwModule, row.nCode, wstrText)) << row.nCode;
        EXPECT_EQ(row.szwText, wstrText) << row.nCode;
    }
    int n = 0;
    ZTERR_GetStdMessageTable(n);
    EXPECT_EQ(52, n);
    ZTERR_GetStdTemplateTable(n);
    EXPECT_EQ(25, n);
    ZTERR_GetDbMessageTable(n);
    EXPECT_EQ(18, n);
    ZTERR_GetConfMessageTable(n);
    EXPECT_EQ(20, n);
}

}  // namespace
