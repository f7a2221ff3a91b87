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

// What a caught error says, into the result.
inline void DescribeError(ZTERR::Error& error, RaisedError& result) {
    result.bRaised = true;
    result.wstrModule = error.GetModule();
    result.nCode = error.GetId();
    result.nSubcode = error.GetErrorSubcode();
    result.wstrMessage = error.GetMsg() ? error.GetMsg() : L"";
}

// Runs the call; a framework error it raises goes to onError, then is let go.
inline void OnRaisedError(const std::function<void()>& call, const std::function<void(ZTERR::Error&)>& onError) {
    try {
        call();
    } catch (ZTERR::Error* pRaw) {
        ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
        onError(*pError);
    }
}

inline RaisedError CatchError(const std::function<void()>& call) {
    RaisedError result;
    OnRaisedError(call, [&](ZTERR::Error& error) { DescribeError(error, result); });
    return result;
}

}  // namespace testsupport
