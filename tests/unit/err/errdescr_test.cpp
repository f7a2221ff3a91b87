#include <gtest/gtest.h>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errloc.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

ErrorPtr Make(int nCode, int nSubcode, const wchar_t* szwText) {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, L"DESC", nCode, "descr.cpp", 3, szwText);
    p->SetErrorSubcode(nSubcode);
    return ErrorPtr(p);
}

TEST(ErrorDescription, CodeSubcodeAndMessage) {
    EXPECT_EQ(L"#1186 Object not found", ZTERR_GetShortErrorDescription(Make(1186, 0, L"Object not found")));
    // A Win32 failure keeps its system code as subcode, shown unsigned.
    EXPECT_EQ(L"#1181 (1610) System error", ZTERR_GetShortErrorDescription(Make(1181, 1610, L"System error")));
    EXPECT_EQ(L"#7 (4294967295) m", ZTERR_GetShortErrorDescription(Make(7, -1, L"m")));
    EXPECT_EQ(L"#7 ", ZTERR_GetShortErrorDescription(Make(7, 0, nullptr)));
    EXPECT_EQ(L"", ZTERR_GetShortErrorDescription(nullptr));
}

TEST(ErrorDescription, LocalisedMessageReplacesTheMessage) {
    ErrorPtr p = Make(1184, 0, L"Access denied");
    ZTERR_SetErrorLoc(p, 18, L"ZTSTD");
    EXPECT_EQ(L"#1184 Error 'Access is denied' occured", ZTERR_GetShortErrorDescription(p));
}

}  // namespace
