/*
 * Follows the registered error texts through start and stop of the framework and checks the tables
 * they come from. The texts are state shared by the whole process: a message is formatted from
 * them when an error is created, so the same code gives a text or an empty string depending on
 * whether the core tables are registered at that moment. The order of the start and stop calls in
 * each test therefore matters, and a test has to leave the texts as the next one needs them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/errmodule.h"
#include "std/hstd/ztinit.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

// Takes a plain function pointer, so only lambdas without captures fit. The caught error's
// reference passes to the returned pointer; if nothing is raised, the test is marked as failed and
// the pointer is empty.
ErrorPtr Raised(void (*raise)()) {
    try {
        raise();
    } catch (ZTERR::Error* pError) {
        return ErrorPtr(pError);
    }
    ADD_FAILURE() << "nothing raised";
    return ErrorPtr();
}

// With no text of its own the error uses the registered one as its format, and L"x" fills the
// placeholder if there is one. The result is a std::wstring because the message must be copied
// before hold releases the error.
std::wstring MessageOf(const wchar_t* szwModule, int nCode) {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, szwModule, nCode, "m.cpp", 1, nullptr, L"x");
    ErrorPtr hold(p);
    return p->GetMsg();
}

// The framework start registers the core texts; errors raised then carry
// their module's text; the last stop takes the texts away again.
TEST(ErrorCodesStartUp, StartRegistersTheModuleTexts) {
    ZTSTD_Initialize();
    ErrorPtr pBad = Raised([] { ZTSTD_ThrowBadParameter("f.cpp", 7, "ppObject"); });
    EXPECT_EQ(L"ZTSTD", std::wstring(pBad->GetModule()));
    EXPECT_STREQ(L"Bad parameter \"ppObject\"", pBad->GetMsg());
    ErrorPtr pWin32 = Raised([] { ZTSTD_ThrowLastErrorCode(ERROR_FILE_EXISTS, "f.cpp", 8, true); });
    EXPECT_EQ(1208, pWin32->GetId());
    EXPECT_EQ(L"Unexpected I/O error. Possibly out of disk space.", MessageOf(L"ZTDB", 1967));
    EXPECT_EQ(L"Unknown statement 'x'", MessageOf(L"ZTSTDCONF", 2307));
    std::wstring wstrTemplate;
    EXPECT_TRUE(ZTERR_LookupText(ZTERR::TextKind::Template, L"ZTSTD", 25, wstrTemplate));
    EXPECT_EQ(L"Setting ACLs for multiple objects on host %3 resulted in error %1 ('%2')", wstrTemplate);

    ZTSTD_Initialize();  // only counts
    ZTSTD_Deinitialize();
    // Two starts and one stop leave a count of one, so the texts are still there; the second stop
    // brings it to zero and removes them.
    EXPECT_EQ(L"Unspecified error", MessageOf(L"ZTSTD", 1182));
    ZTSTD_Deinitialize();
    EXPECT_EQ(L"", MessageOf(L"ZTSTD", 1182));
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Template, L"ZTSTD", 25, wstrTemplate));

    ZTSTD_Initialize();
    EXPECT_EQ(L"Unspecified error", MessageOf(L"ZTSTD", 1182));
    ZTSTD_Deinitialize();
}

// The start's halves as the start-up sequence calls them: no texts between.
TEST(ErrorCodesStartUp, HalvesOfStartAndStop) {
    ZTERR_ModuleStart();
    // The message is empty because only the first half of the start has run, yet the out-of-memory
    // error below already exists, as it does not depend on the tables.
    EXPECT_EQ(L"", MessageOf(L"ZTSTD", 1183));
    ErrorPtr pOom(ZTERR_GetOutOfMemoryError());
    EXPECT_EQ(1183, pOom->GetId());
    ZTERR_RegisterCoreTexts();
    EXPECT_EQ(L"Not enough memory", MessageOf(L"ZTSTD", 1183));
    ZTERR_UnregisterCoreTexts();
    EXPECT_EQ(L"", MessageOf(L"ZTSTD", 1183));
    ZTERR_ModuleStop();
    ZTERR_ModuleInitialize();  // as the other tests of this exe expect
}

// Each core table: its number of rows, its codes one after another, no
// empty text.
TEST(ErrorCodesTables, ShapeOfTheCoreTables) {
    const struct {
        const ZTERR::ErrorTableEntry* (*get)(int&);
        int nFirst;
        int nCount;
    } tables[] = {
        {ZTERR_GetStdTemplateTable, 1, 25},
        {ZTERR_GetStdMessageTable, 1180, 52},
        {ZTERR_GetDbMessageTable, 1950, 18},
        {ZTERR_GetConfMessageTable, 2300, 20},
    };
    for (const auto& table : tables) {
        int nCount = 0;
        const ZTERR::ErrorTableEntry* pRows = table.get(nCount);
        ASSERT_EQ(table.nCount, nCount) << table.nFirst;
        for (int i = 0; i < nCount; ++i) {
            // Codes run without gaps: the message table starting at 1180 with 52 rows must end at
            // 1180 + 51 = 1231.
            EXPECT_EQ(table.nFirst + i, pRows[i].nCode);
            ASSERT_NE(nullptr, pRows[i].szwText);
            EXPECT_NE(L'\0', pRows[i].szwText[0]) << pRows[i].nCode;
        }
    }
}

TEST(ErrorCodesTables, NullModuleNameIsTheEmptyName) {
    const ZTERR::ErrorTableEntry rows[] = {{5, L"five"}};
    ZTERR_RegisterModuleErrorTexts(nullptr, rows, 1);
    std::wstring wstrText;
    EXPECT_TRUE(ZTERR_LookupText(ZTERR::TextKind::Message, L"", 5, wstrText));
    EXPECT_EQ(L"five", wstrText);
    // Messages and templates are kept apart, so a row registered as a message is not found as a
    // template.
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Template, nullptr, 5, wstrText));
    ZTERR_UnregisterModuleErrorTexts(nullptr);
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Message, L"", 5, wstrText));
    ZTERR_UnregisterModuleErrorTexts(L"NEVERREGISTERED");  // ignored
    // Names compare exactly.
    ZTERR_RegisterModuleErrorTexts(L"CaseMod", rows, 1);
    EXPECT_FALSE(ZTERR_LookupText(ZTERR::TextKind::Message, L"CASEMOD", 5, wstrText));
    ZTERR_UnregisterModuleErrorTexts(L"CaseMod");
}

}  // namespace
