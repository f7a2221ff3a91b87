/*
 * Turns a failed assertion into a thrown ZTSTD error that carries the expression and the caller's
 * file and line.
 */
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

void ZTSTD_ThrowAssertionFailed(const char* szFile, int nLine, const char* szExpression) {
    // Has to come first, as the raise leaves the function.
    ZTSTD_FlushTraceForStop();
    ZTERR_THROW_AT(szFile, nLine, L"ZTSTD", ZTSTD_ERR::AssertionFailed, nullptr,
                   szExpression ? szExpression : "");
}

void ZTSTD_Assert(bool bCondition, const char* szExpression, const char* szFile, int nLine) {
    if (!bCondition)
        ZTSTD_ThrowAssertionFailed(szFile, nLine, szExpression);
}
