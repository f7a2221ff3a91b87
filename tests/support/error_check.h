// Runs a call expected to raise a framework error; gives module, code,
// subcode and message.
#pragma once

#include <functional>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/error.h"

namespace testsupport {

struct RaisedError {
    bool bRaised = false;
    std::wstring wstrModule;
    int nCode = 0;
    int nSubcode = 0;
    std::wstring wstrMessage;
};

inline RaisedError CatchError(const std::function<void()>& call) {
    RaisedError result;
    try {
        call();
    } catch (ZTERR::Error* pRaw) {
        ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
        result.bRaised = true;
        result.wstrModule = pError->GetModule();
        result.nCode = pError->GetId();
        result.nSubcode = pError->GetErrorSubcode();
        result.wstrMessage = pError->GetMsg() ? pError->GetMsg() : L"";
    }
    return result;
}

}  // namespace testsupport
