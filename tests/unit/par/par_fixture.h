// Fixture and helpers of the parameter-module tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/par/ztparams.h"
#include "std/par/ztparfactory.h"
#include "support/error_check.h"

// Has the parameter module (and with it the framework) up for each test.
class ParUp : public ::testing::Test {
protected:
    void SetUp() override { ZTPAR_Initialize(); }
    void TearDown() override { ZTPAR_Deinitialize(); }
};

// What a framework error carried; code 0 when nothing was raised.
using Raised = testsupport::RaisedError;

template <class F>
Raised RaisedBy(F&& f) {
    return testsupport::CatchError(std::forward<F>(f));
}

inline ZTSTD::CPointer<ZTPAR::Params> NewParams() {
    ZTSTD::CPointer<ZTPAR::Params> p;
    ZTPAR_CreateParams(&p);
    return p;
}

template <class I, class D>
ZTSTD::CPointer<ZTPAR::Value> NewValue(D datum) {
    ZTSTD::CPointer<I> p;
    ZTPAR::CreateValue(datum, &p);
    return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
}

inline ZTSTD::CPointer<ZTPAR::Value> Int(int32_t n) { return NewValue<ZTPAR::IntValue>(n); }
inline ZTSTD::CPointer<ZTPAR::Value> Str(const wchar_t* szw) { return NewValue<ZTPAR::StringValue>(szw); }
inline ZTSTD::CPointer<ZTPAR::Value> Nested(ZTPAR::Params* p) { return NewValue<ZTPAR::ParamsValue>(p); }

// The object's count as seen by one AddRef/Release pair.
inline long RefCount(ZTSTD::ZTBase* p) {
    p->AddRef();
    return p->Release();
}
