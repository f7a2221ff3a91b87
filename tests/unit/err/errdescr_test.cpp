/*
 * Streams an ErrorDescription and compares the resulting text, for the short form and for the long
 * one. The short form is one line built from code, subcode and message; the long form appends a
 * report marker and the details with file and line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/rpt/zterrdescription.h"
#include "std/rpt/ztreport.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

std::wstring Describe(ZTERR::Error* pError, bool bShort = true) {
    std::wostringstream out;
    out << ZTERR::ErrorDescription{pError, bShort};
    return out.str();
}

ErrorPtr Make(int nCode, int nSubcode, const wchar_t* szwText) {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, L"DESC", nCode, "descr.cpp", 3, szwText);
    p->SetErrorSubcode(nSubcode);
    return ErrorPtr(p);
}

TEST(ErrorDescription, CodeSubcodeAndMessage) {
    EXPECT_EQ(L"#1186 Object not found", Describe(Make(1186, 0, L"Object not found")));
    // A Win32 failure keeps its system code as subcode, shown unsigned.
    EXPECT_EQ(L"#1181 (1610) System error", Describe(Make(1181, 1610, L"System error")));
    // The subcode -1 is printed as an unsigned 32-bit number, hence 4294967295. A subcode of 0 is
    // left out together with its brackets, as the next check shows.
    EXPECT_EQ(L"#7 (4294967295) m", Describe(Make(7, -1, L"m")));
    EXPECT_EQ(L"#7 ", Describe(Make(7, 0, nullptr)));
    EXPECT_EQ(L"", Describe(nullptr));
}

TEST(ErrorDescription, LocalisedMessageReplacesTheMessage) {
    ErrorPtr p = Make(1184, 0, L"Access denied");
    // From here on the text of template 18 is shown in place of "Access denied".
    ZTERR_SetErrorLoc(p, 18, L"ZTSTD");
    EXPECT_EQ(L"#1184 Error 'Access is denied' occured", Describe(p));
}

TEST(ErrorDescription, TheLongFormAddsTheDetailsAfterTheMarker) {
    EXPECT_EQ(std::wstring(L"#1181 (1610) System error") + ZTSTD_REPORT_DATA_MARKER +
                  L"Error information: 1181/1610 (System error), descr.cpp, 3\n",
              Describe(Make(1181, 1610, L"System error"), false));
    EXPECT_EQ(L"", Describe(nullptr, false));
}

}  // namespace
