/*
 * Checks what a scoped time measurer writes to the process tracer: one line when it is
 * constructed, and one when it is destroyed or ended with an error. Each test opens a TraceCapture
 * first and puts the measurer in an inner block, so the closing line has been captured before the
 * assertions read m_vecLines.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/error.h"
#include "std/time/ztdbgtime.h"
#include "support/trace_capture.h"

namespace {

void Spin(DWORD dwMs) {
    const DWORD dwStart = GetTickCount();
    // The volatile counter makes the compiler keep the increments, so the thread burns processor
    // time instead of sleeping.
    volatile unsigned n = 0;
    // The unsigned difference stays right when the tick counter wraps during the wait: from
    // 0xFFFFFFF0 to 0x10 it gives 0x20.
    while (GetTickCount() - dwStart < dwMs)
        n = n + 1;
}

bool StartsWith(const std::wstring& s, const wchar_t* szw) { return s.rfind(szw, 0) == 0; }

TEST(TimeMeasurer, WritesStartingAndTookLines) {
    TraceCapture capture(4);
    {
        ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", "Measured::Function", 4);
        Spin(30);
    }
    ASSERT_EQ(2u, capture.m_vecLines.size());
    EXPECT_EQ(L"Starting Measured::Function ... ", TextAfterPrefix(capture.m_vecLines[0]));
    const std::wstring wstrTook = TextAfterPrefix(capture.m_vecLines[1]);
    ASSERT_TRUE(StartsWith(wstrTook, L"...Measured::Function  took ")) << wstrTook;
    double dMs = 0;
    long nUser = -1, nKernel = -1, nLoad = -1;
    ASSERT_EQ(4, swscanf(wstrTook.c_str(), L"...Measured::Function  took %lf ms (User: %ld ms, Kernel: %ld ms, FullLoad: %ld %%)",
                         &dMs, &nUser, &nKernel, &nLoad))
        << wstrTook;
    EXPECT_GE(dMs, 25.0);
    EXPECT_GE(nUser, 0);
    EXPECT_GE(nKernel, 0);
    EXPECT_GE(nLoad, 0);
    EXPECT_LE(nLoad, 100);
    // swscanf counts only its four conversions and returns 4 even if the text after the last
    // number differs, so the ending is compared separately.
    EXPECT_EQ(L"%) ", wstrTook.substr(wstrTook.size() - 3));
}

TEST(TimeMeasurer, ErrorFormEndsTheMeasure) {
    TraceCapture capture(1);
    ZTSTD::CPointer<ZTERR::Error> pError;
    ZTERR_CreateError(&pError, L"ZTSTD", 1197, "src/thing.cpp", 77, L"timed out");
    pError->SetErrorSubcode(0x2A);
    {
        ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", L"WideName", 1);
        // The error text belongs on the closing line itself, and the destructor must not add
        // another: the count after the block is still 2.
        measure.EndWithError(pError);
    }
    ASSERT_EQ(2u, capture.m_vecLines.size());
    EXPECT_EQ(L"Starting WideName ... ", TextAfterPrefix(capture.m_vecLines[0]));
    const std::wstring wstrEnd = TextAfterPrefix(capture.m_vecLines[1]);
    EXPECT_TRUE(StartsWith(wstrEnd, L"...WideName  took ")) << wstrEnd;
    const std::wstring wstrTail = L"%) WITH ERROR 1197/0x2A 'timed out' from src/thing.cpp@77 ";  // the two line feeds fold into one blank
    // Guards the subtraction below, which would wrap for a line shorter than the tail and make
    // substr throw.
    ASSERT_GT(wstrEnd.size(), wstrTail.size());
    EXPECT_EQ(wstrTail, wstrEnd.substr(wstrEnd.size() - wstrTail.size())) << wstrEnd;
}

TEST(TimeMeasurer, DisabledLevelWritesNothingEvenIfEnabledMeanwhile) {
    TraceCapture capture(3);
    {
        // Level 4 is off while the capture allows 3, and the level then rises to 5 before the
        // block ends. The destructor has to follow the decision made at construction, or a closing
        // line would appear without its starting line.
        ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", "Quiet", 4);
        ZTSTD_GetProcessTracer()->SetLevelInForce(5);
    }
    EXPECT_TRUE(capture.m_vecLines.empty());
}

TEST(TimeMeasurer, LongNamesAreLimited) {
    TraceCapture capture(2);
    const std::string strName(5000, 'n');
    {
        ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", strName.c_str(), 2);
    }
    ASSERT_EQ(2u, capture.m_vecLines.size());
    // Of the 5000 characters 3837 are kept and three dots mark the cut; the second group of dots
    // is the normal end of a starting line.
    EXPECT_EQ(L"Starting " + std::wstring(3837, L'n') + L"... ... ", TextAfterPrefix(capture.m_vecLines[0]));
}

}  // namespace
