// Tables of cases: rows of an input and the value the code must give for it,
// run through one loop that names the input of a failing row.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace testsupport {

template <class In, class Out>
struct Case {
    In in;
    Out expected;
};

// fn must give each row's expected value for the row's input. The rows may
// be written in place (texts to texts unless the types are given) or be a
// table of their own.
template <class In = const wchar_t*, class Out = const wchar_t*, class Fn, std::size_t N>
void ExpectEachMapsTo(Fn fn, const Case<In, Out> (&cases)[N]) {
    for (const Case<In, Out>& c : cases) {
        const auto result = fn(c.in);
        // Two text pointers would be compared by address.
        static_assert(!(std::is_pointer_v<Out> && std::is_pointer_v<decltype(result)>), "give back texts as strings");
        EXPECT_EQ(c.expected, result) << "for " << ::testing::PrintToString(c.in);
    }
}

}  // namespace testsupport
