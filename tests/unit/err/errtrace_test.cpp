/*
 * Captures trace calls and checks what is written when an error is created, raised and caught. A
 * TraceCapture sets the level in force and records each call with its level, module, format and
 * arguments, and the tests pick out calls by the start of their format. For a caught error,
 * ZTERR_TraceCaughtError walks the chain from the outer error inwards and writes one numbered line
 * per error. Calls above the level in force are dropped, except that certain programming errors
 * are written at level 1.
 */
#include <gtest/gtest.h>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "support/trace_capture.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;
// Only the beginning of the format, enough to tell these lines from others, such as the creation
// lines that level 5 also lets through.
constexpr wchar_t kCaughtFormat[] = L"#%zu, Error was caught in";

ErrorPtr Make(const wchar_t* szwModule, int nCode, const wchar_t* szwText) {
    ZTERR::Error* p = nullptr;
    // The code doubles as the line number, so in the chain test argument 9 of each line can be
    // checked against the same expected value as argument 4.
    ZTERR_CreateError(&p, szwModule, nCode, "chain.cpp", nCode, szwText);
    return ErrorPtr(p);
}

TEST(CaughtTrace, InnerChainGivesNumberedLines) {
    ErrorPtr outer = Make(L"M1", 10, L"outer");
    ErrorPtr inner = Make(L"M2", 20, L"inner");
    ErrorPtr innermost = Make(L"M3", 30, L"innermost");
    inner->GetError2()->SetPrevError(innermost);
    outer->GetError2()->SetPrevError(inner);
    // Only the middle error gets a localised text, so the other two lines must end with an empty
    // one.
    ZTERR_SetErrorLoc(inner, 18, L"ZTSTD");

    TraceCapture capture(5);
    ZTERR_TraceCaughtError(4, outer, L"CATCH", "site.cpp", 99, "CatchingFunction");
    const auto lines = capture.StartingWith(kCaughtFormat);
    ASSERT_EQ(3u, lines.size());
    const struct {
        unsigned n;
        unsigned code;
        const wchar_t* msg;
        const wchar_t* module;
        const wchar_t* loc;
    } expected[] = {{1, 10, L"outer", L"M1", L""},
                    {2, 20, L"inner", L"M2", L"Error 'Access is denied' occured"},
                    {3, 30, L"innermost", L"M3", L""}};
    for (size_t i = 0; i < 3; ++i) {
        const CapturedTrace& t = lines[i];
        EXPECT_EQ(4, t.nLevel);
        EXPECT_EQ(L"CATCH", t.wstrModule);
        EXPECT_EQ(L"#%zu, Error was caught in %hs, %hs@%d. Error params: (%u/0x%X (\"%ls\"), \"%ls\", %hs@%d)\n"
                  L"\tError loc: '%ls'.\n",
                  t.wstrFormat);
        // vecNumbers and vecTexts are indexed by the argument's position in the format. Argument 0
        // is the running number, 1 to 3 are the catching function, file and line, 4 the code, 6
        // and 7 message and module, 8 and 9 the place of creation, and 10 the localised text.
        ASSERT_EQ(11u, t.vecKinds.size());
        EXPECT_EQ(ZTSTDTRC::TK_UINT32, t.vecKinds[0]);
        EXPECT_EQ(expected[i].n, t.vecNumbers[0]);
        EXPECT_EQ(L"CatchingFunction", t.vecTexts[1]);
        EXPECT_EQ(L"site.cpp", t.vecTexts[2]);
        EXPECT_EQ(99u, t.vecNumbers[3]);
        EXPECT_EQ(expected[i].code, t.vecNumbers[4]);
        EXPECT_EQ(expected[i].msg, t.vecTexts[6]);
        EXPECT_EQ(expected[i].module, t.vecTexts[7]);
        EXPECT_EQ(L"chain.cpp", t.vecTexts[8]);
        EXPECT_EQ(expected[i].code, t.vecNumbers[9]);
        EXPECT_EQ(expected[i].loc, t.vecTexts[10]);
    }
}

// However long the chain, the catch-site trace ends.
TEST(CaughtTrace, ChainWalkIsBounded) {
    ErrorPtr head = Make(L"M1", 1, L"link");
    // Each new error goes in front of the old head, so no ring arises. One error plus 1100 more
    // makes 1101, and the trace must stop after 1024 lines.
    for (int i = 0; i < 1100; ++i) {
        ErrorPtr next = Make(L"M1", 1, L"link");
        next->GetError2()->SetPrevError(head);
        head = next;
    }
    TraceCapture capture(5);
    ZTERR_TraceCaughtError(4, head, L"CATCH", "site.cpp", 1, "F");
    EXPECT_EQ(1024u, capture.StartingWith(kCaughtFormat).size());
}

TEST(CaughtTrace, LevelModuleAndUnknownError) {
    ErrorPtr p = Make(L"M", 1, L"x");
    {
        TraceCapture capture(3);
        ZTERR_TraceCaughtError(4, p, L"CATCH", "f.cpp", 1, "F");  // above the level in force
        EXPECT_TRUE(capture.m_vecCalls.empty());
        // Without a module name, null or empty, the line is written under "ZTERR". Level 3 equals
        // the level in force and so still passes.
        ZTERR_TraceCaughtError(3, p, nullptr, "f.cpp", 1, "F");
        ZTERR_TraceCaughtError(3, p, L"", "f.cpp", 1, "F");
        ASSERT_EQ(2u, capture.m_vecCalls.size());
        EXPECT_EQ(L"ZTERR", capture.m_vecCalls[0].wstrModule);
        EXPECT_EQ(L"ZTERR", capture.m_vecCalls[1].wstrModule);
        // A null error gets a line with a format of its own, in which the function name is
        // argument 0 because there is no running number.
        ZTERR_TraceCaughtError(2, nullptr, L"CATCH", "u.cpp", 5, "G");
        ASSERT_EQ(3u, capture.m_vecCalls.size());
        EXPECT_EQ(L"Unknown error was caught in %hs, %hs@%d\n", capture.m_vecCalls[2].wstrFormat);
        EXPECT_EQ(L"G", capture.m_vecCalls[2].vecTexts[0]);
    }
    // With level 0 in force even a call at level 1 is dropped.
    TraceCapture off(0);
    ZTERR_TraceCaughtError(1, p, L"CATCH", "f.cpp", 1, "F");
    EXPECT_TRUE(off.m_vecCalls.empty());
}

TEST(CaughtTrace, ProgrammingErrorsAreTracedAtLevelOne) {
    // The module name and the code decide together, and the name must match exactly: 1188 counts
    // for "ZTSTD", but not for "ZTPAR", for lower case or with a trailing blank.
    struct Row {
        const wchar_t* szwModule;
        int nCode;
        bool bProgramming;
    } rows[] = {{L"ZTSTD", 1187, true},  {L"ZTSTD", 1188, true}, {L"ZTSTD", 1198, true},
                {L"ZTSTD", 1225, true},  {L"ZTSTD", 1186, false}, {L"ZTPAR", 1188, false},
                {L"ztstd", 1188, false}, {L"ZTSTD ", 1188, false}};
    for (const Row& row : rows) {
        // At level 1 an ordinary trace of a raised or caught error is not recorded, so a line that
        // does appear was raised to level 1 for its importance.
        TraceCapture capture(1);
        ErrorPtr caught;
        try {
            ZTERR_throwError(row.szwModule, row.nCode, "raise.cpp", 7, L"m");
        } catch (ZTERR::Error* pError) {
            caught.Attach(pError);
        }
        // When raised: traced as caught by ZTERR_throwError at the raise site.
        const auto raised = capture.StartingWith(kCaughtFormat);
        ASSERT_EQ(row.bProgramming ? 1u : 0u, raised.size()) << row.nCode;
        if (row.bProgramming) {
            EXPECT_EQ(1, raised[0].nLevel);
            EXPECT_EQ(L"ZTERR_throwError", raised[0].vecTexts[1]);
            EXPECT_EQ(L"raise.cpp", raised[0].vecTexts[2]);
            EXPECT_EQ(7u, raised[0].vecNumbers[3]);
        }
        // When caught at level 5 with level 1 in force.
        capture.m_vecCalls.clear();
        ZTERR_TraceCaughtError(5, caught, L"CATCH", "c.cpp", 1, "C");
        const auto lines = capture.StartingWith(kCaughtFormat);
        ASSERT_EQ(row.bProgramming ? 1u : 0u, lines.size()) << row.nCode;
        if (row.bProgramming) {
            EXPECT_EQ(1, lines[0].nLevel);
        }
    }
}

TEST(CaughtTrace, CreationIsTracedAtLevelFive) {
    TraceCapture capture(5);
    ErrorPtr p = Make(L"MODX", 1234, L"x");
    const auto lines = capture.StartingWith(L"Error %u/0x%X occured in %hs@%d\n");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(5, lines[0].nLevel);
    EXPECT_EQ(L"MODX", lines[0].wstrModule);
    EXPECT_EQ(1234u, lines[0].vecNumbers[0]);
    // A new error has subcode 0, and the hexadecimal part shows 0 here and not the code again.
    EXPECT_EQ(0u, lines[0].vecNumbers[1]);
    EXPECT_EQ(L"chain.cpp", lines[0].vecTexts[2]);
    EXPECT_EQ(1234u, lines[0].vecNumbers[3]);
}

}  // namespace
