/*
 * Checks that a false ZTSTD_ASSERT throws an error carrying the expression's text and its place in
 * the source, and that a true one throws nothing.
 */
#include <gtest/gtest.h>

#include "std/base/fatal.h"
#include "std/err/error.h"

namespace {

TEST(Assert, FailedExpressionRaisesAssertionError) {
    int nLine = 0;
    try {
        // The assertion must stay on the very next line.
        nLine = __LINE__ + 1;
        ZTSTD_ASSERT(1 + 1 == 3);
        FAIL() << "no error raised";
    } catch (ZTERR::Error* pError) {
        EXPECT_EQ(1198, pError->GetId());
        EXPECT_STREQ(L"ZTSTD", pError->GetModule());
        EXPECT_STREQ(L"Assertion \"1 + 1 == 3\" failed", pError->GetMsg());
        EXPECT_STREQ(__FILE__, pError->GetFileName());
        EXPECT_EQ(nLine, pError->GetLine());
        pError->Release();
    }
    EXPECT_NO_THROW(ZTSTD_ASSERT(2 + 2 == 4));
}

}  // namespace
