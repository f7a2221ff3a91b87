// Checks the one trace call made with a format: its level, its module, the
// function named by its first argument and the integers after it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/trace_capture.h"

// Fatal failures stop only this check: wrap it in ASSERT_NO_FATAL_FAILURE
// where the test must stop too.
inline void ExpectSingleTraceCall(const TraceCapture& capture, const wchar_t* szwFormat, int nLevel,
                                  const wchar_t* szwModule, const wchar_t* szwFunction,
                                  std::initializer_list<unsigned long long> numbers) {
    const auto lines = capture.StartingWith(szwFormat);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(nLevel, lines[0].nLevel);
    EXPECT_EQ(szwModule, lines[0].wstrModule);
    EXPECT_EQ(szwFunction, lines[0].vecTexts[0]);
    ASSERT_GT(lines[0].vecNumbers.size(), numbers.size());
    size_t nArg = 1;
    for (unsigned long long n : numbers) {
        EXPECT_EQ(n, lines[0].vecNumbers[nArg]) << "argument " << nArg;
        ++nArg;
    }
}
