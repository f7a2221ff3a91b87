// Child for the start-up test of the parameter module: the framework token
// must bring the module up and its release must take it down again.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "common/ztappinit.h"
#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/par/ztparfactory.h"
#include "std/win32/ztprocargs.h"

namespace {

// 0: the factory is there; otherwise the error code it was refused with.
int FactoryState() {
    try {
        ZTSTD::CPointer<ZTPAR::ValuesFactory> pFactory;
        ZTPAR_GetValuesFactory(&pFactory);
        return pFactory ? 0 : -1;
    } catch (ZTERR::Error* pError) {
        const int nCode = pError->GetId();
        pError->Release();
        return nCode;
    }
}

// The start-up reads the process arguments, as the application hands them.
void SetupProcessArgs() {
    if (ZTSTD_SetProcessArgsFromCommandLine(GetCommandLineW()) < 0)
        std::exit(90);
}

}  // namespace

int main() {
    SetupProcessArgs();
    if (FactoryState() != 1185)
        return 10;
    ZTSTD_AppToken* pToken = new (std::nothrow) ZTSTD_AppToken;
    if (FactoryState() != 0)
        return 11;
    {
        ZTSTD::CPointer<ZTPAR::Params> pParams;
        ZTPAR_CreateParams(&pParams);
        ZTSTD::CPointer<ZTPAR::IntValue> pValue;
        ZTPAR::CreateValue(1, &pValue);
        pParams->AddValue(L"a", pValue);
    }
    ZTSTD_AppDeinitialize(pToken);
    if (FactoryState() != 1185)
        return 12;
    return 0;
}
