// The error object interfaces: what every raised framework error carries.
#pragma once

#include <cstdarg>

#include "std/base/ztbase.h"

namespace ZTERR {

class Error2;

// The most errors the catch-site trace follows down an inner-error chain.
// SetPrevError refuses a link that would close a ring; the bound keeps the
// trace finite whatever the chain.
constexpr unsigned kMaxChainWalk = 1024;

// What both error interfaces give, over their own counting base.
template <class Base>
class ErrorFacts : public Base {
public:
    virtual const wchar_t* GetModule() = 0;
    virtual int GetId() = 0;
    virtual int GetErrorSubcode() = 0;
    virtual const char* GetFileName() = 0;
    virtual int GetLine() = 0;
    virtual const wchar_t* GetMsg() = 0;
    // Formats the template again with these arguments.
    virtual void SetMessage(va_list args) = 0;
    virtual void SetErrorSubcode(int nSubcode) = 0;
};

// Thrown by pointer; the catcher owns the reference.
class Error : public ErrorFacts<ZTSTD::ZTBase> {
public:
    // The same object's Error2 interface, no AddRef.
    virtual Error2* GetError2() = 0;
};

class Error2 : public ErrorFacts<ZTSTD::ZTBaseQI> {
public:
    // The same object's Error interface, no AddRef.
    virtual Error* GetError() = 0;
    // Inner (earlier) error; null clears it.
    virtual void SetPrevError(Error* pError) = 0;
    virtual void SetPrevError2(Error2* pError) = 0;
    // Store the inner error with AddRef when pp is non-null and empty.
    virtual void GetPrevError(Error** ppError) = 0;
    virtual void GetPrevError2(Error2** ppError) = 0;
    // Deep copy of the error, its inner chain and its localisation chain.
    virtual bool Clone(Error2** ppError) = 0;
};

// Localisation request: a template id of a module and up to nine argument
// texts (the first null one ends the list).
struct LocParams {
    int nId = 0;
    const wchar_t* szwModule = nullptr;
    const wchar_t* szwArg1 = nullptr;
    const wchar_t* szwArg2 = nullptr;
    const wchar_t* szwArg3 = nullptr;
    const wchar_t* szwArg4 = nullptr;
    const wchar_t* szwArg5 = nullptr;
    const wchar_t* szwArg6 = nullptr;
    const wchar_t* szwArg7 = nullptr;
    const wchar_t* szwArg8 = nullptr;
    const wchar_t* szwArg9 = nullptr;
};

class ErrorLocalization : public ZTSTD::ZTBaseQI {
public:
    virtual void LocSetInfo(const LocParams& params) = 0;
    // The newest record's template id, 0 without one.
    virtual int LocGetFormatId() = 0;
    virtual const wchar_t* LocGetFormatString() = 0;
    // Argument i (1..1024) of the newest record, else the empty text.
    virtual const wchar_t* LocGetPar(int i) = 0;
    virtual int LocGetParCount() = 0;
    virtual bool LocIsSet() = 0;
    virtual const wchar_t* LocGetModule() = 0;
};

class ErrorLocalization2 : public ErrorLocalization {
public:
    virtual void LocSetInfo2(const LocParams& params, const wchar_t* szwDefaultTemplate) = 0;
};

}  // namespace ZTERR
