/*
 * Checks that the mode takes 1, 2 or 4, and that loading it from a flag falls back or keeps the
 * old value without raising. The mode is global to the process, so each test first sets a value
 * that its expected outcome can be told from.
 */
#include <gtest/gtest.h>

#include "std/err/errapi.h"
#include "std/hstd/zttqpmode.h"
#include "support/error_check.h"

namespace {

struct TqpModeTest : ::testing::Test {
    // Puts back 4, the value used when nothing is stored, so that no test hands its mode to the
    // next.
    void TearDown() override { ZTSTD_SetTqpMode(4); }
};

}  // namespace

TEST_F(TqpModeTest, OnlyOneTwoOrFourCanBeSet) {
    for (int nMode : {1, 2, 4}) {
        ZTSTD_SetTqpMode(nMode);
        EXPECT_EQ(nMode, ZTSTD_GetTqpMode());
    }
    for (int nBad : {0, 3, 5, -1, 8}) {
        // 2 is neither a refused value nor the default, so a refusal that altered the mode would
        // show.
        ZTSTD_SetTqpMode(2);
        const testsupport::RaisedError error = testsupport::CatchError([&] { ZTSTD_SetTqpMode(nBad); });
        EXPECT_EQ(1187, error.nCode) << nBad;
        EXPECT_NE(std::wstring::npos, error.wstrMessage.find(L"nTqpMode")) << error.wstrMessage;
        EXPECT_EQ(2, ZTSTD_GetTqpMode());
    }
}

TEST_F(TqpModeTest, LoadTakesTheFlagAndKeepsTheModeOnABadOne) {
    struct Row {
        int nFlag;
        int nExpected;
    } rows[] = {
        {1, 1}, {2, 2}, {4, 4},
        {0, 4},  // unset flag
        {3, 2},  // refused: the mode stays
        {-4, 2},
    };
    for (const Row& row : rows) {
        ZTSTD_SetTqpMode(2);
        // Starts at -1, so the later check for 4 also proves that the reader was called.
        int nDefaultSeen = -1;
        EXPECT_NO_THROW(ZTSTD::LoadTqpModeFrom([&](int nDefault) {
            nDefaultSeen = nDefault;
            return row.nFlag;
        }));
        EXPECT_EQ(4, nDefaultSeen);
        EXPECT_EQ(row.nExpected, ZTSTD_GetTqpMode()) << "flag " << row.nFlag;
    }
}

TEST_F(TqpModeTest, LoadSwallowsAReadFailure) {
    ZTSTD_SetTqpMode(1);
    EXPECT_NO_THROW(ZTSTD::LoadTqpModeFrom([](int) -> int {
        ZTERR_throwError(L"ZTSTD", 1186, __FILE__, __LINE__, nullptr);
    }));
    EXPECT_EQ(1, ZTSTD_GetTqpMode());
}

TEST_F(TqpModeTest, NothingStoredGivesFour) {
    ZTSTD_SetTqpMode(1);
    ZTSTD_LoadTqpMode();
    EXPECT_EQ(4, ZTSTD_GetTqpMode());
}
