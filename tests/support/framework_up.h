// Fixture that has the framework (and so the shared heap and the string pool)
// up for each test.
#pragma once

#include <gtest/gtest.h>

#include "std/hstd/ztinit.h"

class FrameworkUp : public ::testing::Test {
protected:
    void SetUp() override { ZTSTD_Initialize(); }
    void TearDown() override { ZTSTD_Deinitialize(); }
};
