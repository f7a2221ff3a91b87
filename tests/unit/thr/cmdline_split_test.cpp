#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/memory/ztguardbuf.h"
#include "std/thr/ztcmdline.h"

namespace
{
    struct SplitCase
    {
        const wchar_t* szwLine;
        std::vector<std::wstring> vecExpected;
    };

    // Splits in the two passes the application uses, into guarded buffers of
    // exactly the counted sizes: a fill pass that writes past the counts
    // damages a guard and stops the test process.
    std::vector<std::wstring> Split(const wchar_t* szwLine, int& nArgs, int& nChars)
    {
        nArgs = -1;
        nChars = -1;
        ZTSTD_SplitCommandLine(szwLine, nullptr, nullptr, &nArgs, &nChars);

        ZTSTD::GuardedBuffer<wchar_t*> bufArgv;
        ZTSTD::WideBuffer bufChars;
        EXPECT_TRUE(bufArgv.Allocate(nArgs));
        EXPECT_TRUE(bufChars.Allocate(nChars));
        int nArgs2 = -1, nChars2 = -1;
        ZTSTD_SplitCommandLine(szwLine, bufArgv.Get(), bufChars.Get(), &nArgs2, &nChars2);
        EXPECT_EQ(nArgs, nArgs2);
        EXPECT_EQ(nChars, nChars2);

        std::vector<std::wstring> vecArgs;
        for (int i = 0; i + 1 < nArgs; ++i)
            vecArgs.emplace_back(bufArgv.Get()[i]);
        EXPECT_EQ(nullptr, bufArgv.Get()[nArgs - 1]);
        return vecArgs;
    }

    int CharsOf(const std::vector<std::wstring>& vecArgs)
    {
        int n = 0;
        for (const std::wstring& s : vecArgs)
            n += static_cast<int>(s.size()) + 1;
        return n;
    }
}

TEST(CommandLineSplit, FollowsTheClassicRules)
{
    const SplitCase cases[] = {
        // quoted program path, plain word, quoted pair, escaped quote
        {LR"("C:\Program Files\app.exe" a "b c" d\"e)", {LR"(C:\Program Files\app.exe)", L"a", L"b c", L"d\"e"}},
        // "" inside quotes: one literal quote, and quoted mode ends
        {LR"(p "x""y")", {L"p", L"x\"y"}},
        {LR"(p "a""b c")", {L"p", L"a\"b", L"c"}},
        // outside quotes "" opens and closes: nothing emitted
        {LR"(p a""b)", {L"p", L"ab"}},
        {LR"(p "")", {L"p", L""}},
        // 2n backslashes + quote: n backslashes and a quoting mark
        {LR"(p \\"a b")", {L"p", L"\\a b"}},
        {LR"(p \\\\")", {L"p", L"\\\\"}},
        // 2n+1 backslashes + quote: n backslashes and a literal quote
        {LR"(p \\\"a)", {L"p", L"\\\"a"}},
        {LR"(p \"a b)", {L"p", L"\"a", L"b"}},
        // backslashes elsewhere stay as they are
        {LR"(p a\\b c\)", {L"p", L"a\\\\b", L"c\\"}},
        // an open quote runs to the end of the line
        {LR"(p "a b)", {L"p", L"a b"}},
        // the program name takes no escapes and ends at a blank or a quote pair
        {LR"("C:\dir\"x y)", {L"C:\\dir\\", L"x", L"y"}},
        {LR"("open name)", {L"open name"}},
        {LR"(prog"x y)", {L"prog\"x", L"y"}},
        // blanks and tabs separate; runs of them count once
        {L"prog\targ1 \t  arg2   ", {L"prog", L"arg1", L"arg2"}},
        {L"prog", {L"prog"}},
        {L"", {L""}},
        {L"ombrel.exe GUIID=\"{A-1}\"", {L"ombrel.exe", L"GUIID={A-1}"}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "line: " << std::wstring(c.szwLine).c_str());
        int nArgs = 0, nChars = 0;
        const std::vector<std::wstring> vecArgs = Split(c.szwLine, nArgs, nChars);
        EXPECT_EQ(c.vecExpected, vecArgs);
        EXPECT_EQ(static_cast<int>(c.vecExpected.size()) + 1, nArgs);
        EXPECT_EQ(CharsOf(c.vecExpected), nChars);
    }
}

TEST(CommandLineSplit, NullArgumentsAreBadParameters)
{
    int nArgs = 0, nChars = 0;
    const struct
    {
        const wchar_t* szwLine;
        int* pnArgs;
        int* pnChars;
    } cases[] = {{nullptr, &nArgs, &nChars}, {L"p", nullptr, &nChars}, {L"p", &nArgs, nullptr}};
    for (const auto& c : cases)
    {
        int nCode = 0;
        try
        {
            ZTSTD_SplitCommandLine(c.szwLine, nullptr, nullptr, c.pnArgs, c.pnChars);
        }
        catch (ZTERR::Error* pError)
        {
            ZTSTD::CPointer<ZTERR::Error> pHeld(pError);
            nCode = pHeld->GetId();
        }
        EXPECT_EQ(1187, nCode);
    }
}
