// Counted start and stop of module "ZTPAR" and its free creators.
#include <windows.h>

#include <new>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/ztcountedstart.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/hstd/ztinit.h"
#include "std/par/ztparerrtexts.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvaluesfactory.h"
#include "std/trc/traceinfo.h"

namespace {

// Both changed only under the initialisation lock; the count atomically.
volatile LONG g_nStartCount = 0;
// A plain pointer: a factory still held at process exit is left alone.
ZTPAR::CValuesFactory* g_pFactory = nullptr;

void FlushTrace() {
    if (ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer())
        pTracer->Flush();
}

void ReleaseFactory() {
    if (ZTPAR::CValuesFactory* pOld = g_pFactory) {
        g_pFactory = nullptr;
        pOld->Release();
    }
}

void StartModule() {
    ZTSTD_Initialize();
    int nCount = 0;
    const ZTERR::ErrorTableEntry* pTable = ZTPAR::GetErrorTexts(nCount);
    ZTERR_RegisterModuleErrorTexts(L"ZTPAR", pTable, nCount);
    ReleaseFactory();
    // The constructor registers the twelve pools.
    g_pFactory = new (std::nothrow) ZTPAR::CValuesFactory();
    if (!g_pFactory)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

void StopModule() {
    // Destroys the pools: objects released from now on are left untouched.
    ReleaseFactory();
    ZTERR_UnregisterModuleErrorTexts(L"ZTPAR");
    ZTSTD_Deinitialize();
}

ZTPAR::CValuesFactory* StartedFactory(int nLine) {
    ZTPAR::CValuesFactory* pFactory = g_pFactory;
    if (!pFactory)
        ZTPAR::ThrowModuleNotStarted(__FILE__, nLine);
    return pFactory;
}

}  // namespace

void ZTPAR_Initialize() {
    try {
        ZTSTD::CountedStart(g_nStartCount, StartModule);
    } catch (...) {
        // A half-started module cannot be used or stopped.
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(1, pError, L"ZTPAR", "ZTPAR_Initialize");
        FlushTrace();
        ZTSTD_FatalStop();
    }
}

void ZTPAR_Deinitialize() {
    try {
        ZTSTD::CountedStop(g_nStartCount, StopModule);
    } catch (...) {
        FlushTrace();
        ZTSTD_FatalStop();
    }
}

void ZTPAR_GetValuesFactory(ZTPAR::ValuesFactory** ppFact) {
    ZTSTD_CHECK_OUT_PARAM(ppFact);
    ZTPAR::CValuesFactory* pFactory = StartedFactory(__LINE__);
    pFactory->AddRef();
    *ppFact = pFactory;
}

void ZTPAR_CreateParams(ZTPAR::Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    StartedFactory(__LINE__)->CreateParams(ppParams);
}

namespace ZTPAR {

namespace {

// Makes the value with the factory's creator, then sets it: a setter's error
// leaves the value in *ppValue for the caller's holder.
template <class I, class D>
void MakeSet(void (CValuesFactory::*pCreate)(I**), D datum, I** ppValue, int nLine) {
    if (!ppValue || *ppValue)
        ZTSTD_THROW_BAD_PARAM_AT(__FILE__, nLine, "ppValue");
    (StartedFactory(nLine)->*pCreate)(ppValue);
    (*ppValue)->SetValue(datum);
}

}  // namespace

// The body of a CreateValue overload: MakeSet into its ppValue, raising
// from the overload's own line.
#define ZTPAR_MAKE_SET(create, datum) MakeSet(&CValuesFactory::create, (datum), ppValue, __LINE__)

void CreateValue(const wchar_t* szwValue, StringValue** ppValue) { ZTPAR_MAKE_SET(CreateStringValue, szwValue); }
void CreateValue(bool bValue, BoolValue** ppValue) { ZTPAR_MAKE_SET(CreateBoolValue, bValue); }
void CreateValue(int32_t nValue, IntValue** ppValue) { ZTPAR_MAKE_SET(CreateIntValue, nValue); }
void CreateValue(int64_t nValue, LongValue** ppValue) { ZTPAR_MAKE_SET(CreateLongValue, nValue); }
void CreateValue(int64_t nTime, DateTimeValue** ppValue) {
    ZTPAR_MAKE_SET(CreateDateTimeValue, static_cast<int32_t>(static_cast<uint32_t>(nTime)));
}
void CreateValue(const char* szValue, DateValue** ppValue) { ZTPAR_MAKE_SET(CreateDateValue, szValue); }
void CreateValue(float fValue, FloatValue** ppValue) { ZTPAR_MAKE_SET(CreateFloatValue, fValue); }
void CreateValue(double dValue, DoubleValue** ppValue) { ZTPAR_MAKE_SET(CreateDoubleValue, dValue); }
void CreateValue(Params* pValue, ParamsValue** ppValue) { ZTPAR_MAKE_SET(CreateParamsValue, pValue); }

}  // namespace ZTPAR
