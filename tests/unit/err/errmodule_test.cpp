/*
 * Starts, stops and restarts the error module and looks at which texts exist after each step. A
 * start empties the registry before it fills in the core tables, so a module has to register its
 * own texts after it. Errors can be created in any of these states; only their messages change.
 */
#include <gtest/gtest.h>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errmodule.h"

namespace {

std::wstring MessageOf(const wchar_t* szwModule, int nCode) {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, szwModule, nCode, "m.cpp", 1, nullptr, "arg");
    ZTSTD::CPointer<ZTERR::Error> hold(p);
    return p->GetMsg();
}

TEST(ErrorModule, StartRegistersCoreTablesAndStopRemovesThem) {
    const ZTERR::ErrorTableEntry own[] = {{1, L"own"}};
    // Registered before the start on purpose, to show that the start drops it.
    ZTERR_RegisterModuleErrorTexts(L"OWNMOD", own, 1);

    ZTERR_ModuleInitialize();  // empty tables, then the core ones
    EXPECT_EQ(L"", MessageOf(L"OWNMOD", 1));
    EXPECT_EQ(L"Bad parameter \"arg\"", MessageOf(L"ZTSTD", 1187));
    EXPECT_EQ(L"No access to the database", MessageOf(L"ZTDB", 1965));
    EXPECT_EQ(L"Unexpected end of file", MessageOf(L"ZTSTDCONF", 2301));
    ZTSTD::CPointer<ZTERR::Error> oom(ZTERR_GetOutOfMemoryError());
    // This text differs from the "Not enough memory" registered for the same code 1183, so it does
    // not come from the table.
    EXPECT_STREQ(L"Out Of memory", oom->GetMsg());

    ZTERR_ModuleDeinitialize();
    EXPECT_EQ(L"", MessageOf(L"ZTSTD", 1187));  // raising still works after the stop
    std::wstring wstrText;
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Template, L"ZTSTD", 18, wstrText));

    ZTERR_ModuleInitialize();
    EXPECT_EQ(L"Bad parameter \"arg\"", MessageOf(L"ZTSTD", 1187));
    EXPECT_TRUE(ZTERR_LookupText(ZTERR::TextKind::Template, L"ZTSTD", 18, wstrText));
}

}  // namespace
