// The run time's rules for one quoted command-line argument, as cases that
// every quoter of the code must meet, and the system's own split to check
// that the quoted form comes back as the one argument it was.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "support/case_table.h"

namespace testsupport {

// The argument and its quoted form.
inline constexpr Case<const wchar_t*, const wchar_t*> kQuotedArguments[] = {
    {L"", L"\"\""},
    {L"TQP", L"\"TQP\""},
    {L"https://example.com/", L"\"https://example.com/\""},
    {L"C:\\a b\\x.dmp", L"\"C:\\a b\\x.dmp\""},
    {L"tab\there", L"\"tab\there\""},
    // Backslashes are literal unless a quote follows them.
    {L"a\\b", L"\"a\\b\""},
    {L"A\"B", L"\"A\\\"B\""},
    {L"A\\\"B", L"\"A\\\\\\\"B\""},
    {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
    {L"https://x/?a=\" --evil -new-window c:\\x", L"\"https://x/?a=\\\" --evil -new-window c:\\x\""},
    // Trailing ones are doubled, so that the closing quote stays a quote.
    {L"x\\", L"\"x\\\\\""},
    {L"x\\\\", L"\"x\\\\\\\\\""},
    {L"file://c:\\dir with blank\\", L"\"file://c:\\dir with blank\\\\\""},
};

// What a started program gets: the command line split by the system's own rules.
inline std::vector<std::wstring> SplitLikeTheSystem(const std::wstring& wstrCommandLine) {
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(wstrCommandLine.c_str(), &nArgs);
    const ZTSTD::UniqueLocal owner(ppArgs);
    std::vector<std::wstring> vecArgs;
    if (!ppArgs)
        return vecArgs;
    for (int i = 0; i < nArgs; ++i)
        vecArgs.emplace_back(ppArgs[i]);
    return vecArgs;
}

// quote(argument) must give the quoted form of every case, and that form must
// split back into the argument alone.
template <class Quote>
void ExpectQuotesByTheRunTimesRules(Quote quote) {
    ExpectEachMapsTo(quote, kQuotedArguments);
    for (const auto& c : kQuotedArguments) {
        const std::vector<std::wstring> vecArgs = SplitLikeTheSystem(L"x.exe " + std::wstring(quote(c.in)));
        ASSERT_EQ(2u, vecArgs.size()) << c.in;
        EXPECT_EQ(std::wstring(c.in), vecArgs[1]);
    }
}

}  // namespace testsupport
