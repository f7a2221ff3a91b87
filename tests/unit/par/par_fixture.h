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
#include "unit/par/par_values.h"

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

// The object's count as seen by one AddRef/Release pair.
inline long RefCount(ZTSTD::ZTBase* p) {
    p->AddRef();
    return p->Release();
}
