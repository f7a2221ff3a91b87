/*
 * Checks how starts and stops of the ZTPAR module are counted, which error texts it registers
 * while up, and how its creator functions treat bad or unusual arguments. The ParModule tests
 * start and stop the module themselves, two of them with the ZTSTD framework held up around it,
 * while the ParCreate tests get their start from the ParUp fixture. RaisedBy turns a raised error
 * into module, code and message for comparison. Each test leaves the module stopped for the next
 * one.
 */
#include <gtest/gtest.h>

#include <string>

#include "std/err/errcodes.h"
#include "std/hstd/ztinit.h"
#include "unit/par/par_fixture.h"

namespace {

bool TextRegistered(int nCode) {
    std::wstring wstr;
    return ZTERR_LookupText(ZTERR::TextKind::Message, L"ZTPAR", nCode, wstr);
}

// Two starts need two stops: after the first stop the factory is still the same object, after the
// second every request for it raises 1185.
TEST(ParModule, StartsOnceStopsOnLastAndIgnoresExtraStops) {
    ZTSTD_Initialize();  // keeps the framework's error texts up throughout
    const Raised before = RaisedBy([] { Factory(); });
    EXPECT_EQ(L"ZTSTD", before.wstrModule);
    EXPECT_EQ(1185, before.nCode);
    EXPECT_EQ(L"Object ZTPAR is not initialized", before.wstrMessage);
    EXPECT_EQ(1185, RaisedBy([] { ZTSTD::CPointer<ZTPAR::IntValue> p; ZTPAR::CreateValue(1, &p); }).nCode);

    // Taken as a base because the framework is already up here; only the difference made by the
    // module matters.
    const long nFrameworkBefore = ZTSTD_GetInitCount();
    ZTPAR_Initialize();
    ZTPAR_Initialize();
    // The module holds one start of the framework, whatever its own count.
    EXPECT_EQ(nFrameworkBefore + 1, ZTSTD_GetInitCount());
    ZTPAR::ValuesFactory* pFirst = Factory();
    EXPECT_EQ(pFirst, Factory().Get());
    EXPECT_TRUE(TextRegistered(1043));

    ZTPAR_Deinitialize();
    EXPECT_EQ(pFirst, Factory().Get());
    EXPECT_EQ(nFrameworkBefore + 1, ZTSTD_GetInitCount());

    ZTPAR_Deinitialize();
    EXPECT_EQ(1185, RaisedBy([] { Factory(); }).nCode);
    EXPECT_EQ(nFrameworkBefore, ZTSTD_GetInitCount());

    ZTPAR_Deinitialize();  // nothing to stop, and not banked against the next start
    ZTPAR_Initialize();
    EXPECT_NE(nullptr, Factory().Get());
    ZTPAR_Deinitialize();
    EXPECT_EQ(1185, RaisedBy([] { Factory(); }).nCode);
    ZTSTD_Deinitialize();
}

// The range 1041 to 1050 is inclusive, which makes ten codes, and the neighbours 1040 and 1051
// prove its ends.
TEST(ParModule, RegistersTheTenTextsWhileStarted) {
    ZTSTD_Initialize();  // keeps the framework's own tables up around the module
    ZTPAR_Initialize();
    for (int nCode = 1041; nCode <= 1050; ++nCode)
        EXPECT_TRUE(TextRegistered(nCode)) << nCode;
    EXPECT_FALSE(TextRegistered(1040));
    EXPECT_FALSE(TextRegistered(1051));
    std::wstring wstr;
    ASSERT_TRUE(ZTERR_LookupText(ZTERR::TextKind::Message, L"ZTPAR", 1042, wstr));
    EXPECT_EQ(L"Wrong type of parameter \"%ls\" value", wstr);
    ZTPAR_Deinitialize();
    // The framework is still up, so the text is gone because the module withdrew it.
    EXPECT_FALSE(TextRegistered(1043));
    ZTSTD_Deinitialize();
}

// The free callback is a plain function that cannot capture, so its count lives in a global.
int g_nFreed = 0;
void CountFree(void*, void*) { ++g_nFreed; }

TEST(ParModule, ValuesOutlivingTheModuleAreLeftAlone) {
    ZTPAR_Initialize();
    ZTSTD::CPointer<ZTPAR::BinaryValue> pBinary;
    Factory()->CreateBinaryValue(&pBinary);
    // Nothing frees this buffer, as CountFree only counts, so it is static.
    static char buffer[4];
    pBinary->SetValue(buffer, sizeof(buffer), CountFree, nullptr);
    // Reset after SetValue, so only calls made by the stop or the late release would count.
    g_nFreed = 0;
    ZTPAR_Deinitialize();
    pBinary.Release();
    EXPECT_EQ(0, g_nFreed);
}

using ParCreate = ParUp;

// An out-holder must be non-null and empty. A filled one is refused with 1187 and keeps its
// object, and the message names the parameter of the function called.
TEST_F(ParCreate, CreatorsCheckTheirOutParameters) {
    ZTSTD::CPointer<ZTPAR::ValuesFactory> pFactory = Factory();
    ZTSTD::CPointer<ZTPAR::IntValue> pInt;
    pFactory->CreateIntValue(&pInt);
    ZTPAR::IntValue* pKept = pInt;
    const Raised full = RaisedBy([&] { pFactory->CreateIntValue(&pInt); });
    EXPECT_EQ(1187, full.nCode);
    EXPECT_EQ(L"Bad parameter \"ppVal\"", full.wstrMessage);
    EXPECT_EQ(pKept, pInt.Get());
    EXPECT_EQ(L"Bad parameter \"ppVal\"", RaisedBy([&] { pFactory->CreateParamsValue(nullptr); }).wstrMessage);
    EXPECT_EQ(L"Bad parameter \"ppValue\"", RaisedBy([&] { ZTPAR::CreateValue(1, &pInt); }).wstrMessage);
    EXPECT_EQ(L"Bad parameter \"ppFact\"", RaisedBy([&] { ZTPAR_GetValuesFactory(nullptr); }).wstrMessage);
    EXPECT_EQ(L"Bad parameter \"ppParams\"", RaisedBy([&] { ZTPAR_CreateParams(nullptr); }).wstrMessage);
}

// The low 32 bits are taken as signed, and a negative result is stored as -1: 4294967301 leaves 5,
// while 2147483648 leaves the sign bit set and gives -1.
TEST_F(ParCreate, TimeKeepsTheLowThirtyTwoBits) {
    struct Row {
        int64_t nTime;
        int32_t nStored;
    } rows[] = {{4294967296LL + 5, 5}, {2147483648LL, -1}, {0, 0}, {-5, -1}, {2147483647LL, 2147483647}};
    for (const Row& row : rows) {
        ZTSTD::CPointer<ZTPAR::DateTimeValue> p;
        ZTPAR::CreateValue(row.nTime, &p);
        EXPECT_EQ(row.nStored, p->GetValue()) << row.nTime;
        EXPECT_EQ(ZTPAR::DATE_TIME_T, p->GetType());
    }
}

TEST_F(ParCreate, ParamsValueFromNullHoldsNoneWhileTheCreatorGivesAnEmptyOne) {
    ZTSTD::CPointer<ZTPAR::ParamsValue> pNone;
    ZTPAR::CreateValue(static_cast<ZTPAR::Params*>(nullptr), &pNone);
    EXPECT_EQ(nullptr, pNone->GetValue());

    ZTSTD::CPointer<ZTPAR::ParamsValue> pMade;
    Factory()->CreateParamsValue(&pMade);
    ASSERT_NE(nullptr, pMade->GetValue());
    EXPECT_EQ(0u, pMade->GetValue()->GetSize());

    ZTSTD::CPointer<ZTPAR::Params> pParams = NewParams();
    ZTSTD::CPointer<ZTPAR::ParamsValue> pGiven;
    ZTPAR::CreateValue(pParams.Get(), &pGiven);
    EXPECT_EQ(pParams.Get(), pGiven->GetValue());
    // One reference is pParams, the other is the value's, so the container is shared and not
    // copied.
    EXPECT_EQ(2, RefCount(pParams));
}

}  // namespace
