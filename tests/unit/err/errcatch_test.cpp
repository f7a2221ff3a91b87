/*
 * Throws values of many types and checks the ZTERR::Error that the catch site gets for each. The
 * first test goes through a table of throwing functions and calls ZTERR_ConvertCaughtException in
 * a catch-all handler, where the exception is still current. The second reaches the same result
 * through the catch macros, which can also trace the error or throw it on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"
#include "support/trace_capture.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

struct NotAnException {};

TEST(CatchConversion, Table) {
    ZTERR::Error* pFramework = nullptr;
    ZTERR_CreateError(&pFramework, L"OWN", 77, "own.cpp", 5, L"own error");
    struct Row {
        const char* szName;
        std::function<void()> raise;
        const wchar_t* szwModule;
        int nCode;
        const wchar_t* szwMessage;
        bool bCatchSite;
    } rows[] = {
        {"framework error", [&] { throw pFramework; }, L"OWN", 77, L"own error", false},
        {"null framework error", [] { throw static_cast<ZTERR::Error*>(nullptr); }, L"ZTSTD", 1183,
         L"Not enough memory", true},
        {"std exception", [] { throw std::runtime_error("disk on fire"); }, L"ZTSTD", 1182, L"disk on fire", true},
        {"bad_alloc", [] { throw std::bad_alloc(); }, L"ZTSTD", 1182, L"std::bad_alloc", true},
        {"int", [] { throw 42; }, L"ZTSTD", 1225, L"Unexpected fault.", true},
        {"struct", [] { throw NotAnException(); }, L"ZTSTD", 1225, L"Unexpected fault.", true},
    };
    for (const Row& row : rows) {
        ErrorPtr p;
        int nLine = 0;
        try {
            row.raise();
        } catch (...) {
            // The number is passed in explicitly, so the check below can compare GetLine() with
            // exactly what the conversion was given.
            nLine = __LINE__ + 1;
            p.Attach(ZTERR_ConvertCaughtException(__FILE__, nLine));
        }
        ASSERT_NE(nullptr, p.Get()) << row.szName;
        EXPECT_STREQ(row.szwModule, p->GetModule()) << row.szName;
        EXPECT_EQ(row.nCode, p->GetId()) << row.szName;
        EXPECT_STREQ(row.szwMessage, p->GetMsg()) << row.szName;
        if (row.bCatchSite) {
            EXPECT_STREQ(__FILE__, p->GetFileName()) << row.szName;
            EXPECT_EQ(nLine, p->GetLine()) << row.szName;
        } else {
            EXPECT_EQ(pFramework, p.Get());
        }
    }
}

TEST(CatchConversion, OneLineMacros) {
    ErrorPtr p;
    try {
        throw std::logic_error("oops");
    }
    // The macro supplies the whole catch clause, so it must directly follow the try block.
    ZTERR_CATCH(p)
    ASSERT_NE(nullptr, p.Get());
    EXPECT_EQ(1182, p->GetId());

    TraceCapture capture(5);
    try {
        throw 1;
    }
    ZTERR_CATCH_TRACE(5, L"MAC", "MacroSite")
    ASSERT_EQ(1u, capture.StartingWith(L"#%zu").size());
    EXPECT_EQ(L"MacroSite", capture.StartingWith(L"#%zu")[0].vecTexts[1]);

    ErrorPtr again;
    try {
        try {
            throw std::runtime_error("inner");
        }
        // The error leaves this handler again, so the outer try is needed to catch it; its text is
        // still "inner" there.
        ZTERR_CATCH_TRACE_RETHROW(5, L"MAC", "Rethrower")
    }
    ZTERR_CATCH(again)
    ASSERT_NE(nullptr, again.Get());
    EXPECT_STREQ(L"inner", again->GetMsg());
}

}  // namespace
