/*
 * Writes a caught error and the errors nested in it to the trace, one numbered record each, from
 * the outermost inward. No text is looked up or formatted when the level is off for the module.
 */
#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errloc.h"
#include "std/trc/trace.h"

void ZTERR_TraceCaughtError(int nLevel, ZTERR::Error* pError, const wchar_t* szwModule, const char* szFile,
                            int nLine, const char* szFunction) {
    // Programming errors go out at level 1 whatever level was asked for, so this precedes the
    // IsTraceOn test.
    if (ZTERR_IsProgrammingError(pError))
        nLevel = 1;
    const wchar_t* szwTraceModule = (szwModule && *szwModule) ? szwModule : L"ZTERR";
    if (!ZTSTDTRC::IsTraceOn(nLevel, szwTraceModule))
        return;
    szFile = szFile ? szFile : "";
    szFunction = szFunction ? szFunction : "";
    if (!pError) {
        ZTSTDTRC::Trace(nLevel, szwTraceModule, L"Unknown error was caught in %hs, %hs@%d\n", szFunction, szFile,
                        nLine);
        return;
    }
    // The extra reference is for pCurrent to release, so the caller's own stays untouched.
    pError->AddRef();
    ZTSTD::CPointer<ZTERR::Error> pCurrent(pError);
    // kMaxChainWalk ends the walk even if the chain loops back on itself.
    for (size_t n = 1; pCurrent && n <= ZTERR::kMaxChainWalk; ++n) {
        std::wstring wstrLoc;
        ZTERR_GetLocalizedMessage(pCurrent, wstrLoc);
        ZTSTDTRC::Trace(nLevel, szwTraceModule,
                        L"#%zu, Error was caught in %hs, %hs@%d. Error params: (%u/0x%X (\"%ls\"), \"%ls\", "
                        L"%hs@%d)\n\tError loc: '%ls'.\n",
                        n, szFunction, szFile, nLine, static_cast<unsigned>(pCurrent->GetId()),
                        static_cast<unsigned>(pCurrent->GetErrorSubcode()), pCurrent->GetMsg(),
                        pCurrent->GetModule(), pCurrent->GetFileName(), pCurrent->GetLine(), wstrLoc.c_str());
        ZTERR::Error* pInner = nullptr;
        pCurrent->GetError2()->GetPrevError(&pInner);
        pCurrent.Attach(pInner);
    }
}
