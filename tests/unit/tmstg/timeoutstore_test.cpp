/*
 * Checks how the process-wide timeout store is set and fetched: the errors for a missing store and
 * for a bad out parameter, and the references taken and given back.
 */
#include <gtest/gtest.h>

#include "std/tmstg/zttimeoutstore.h"
#include "support/error_check.h"
#include "support/fake_timeout_store.h"
#include "support/framework_up.h"

namespace {

using testsupport::CatchError;

class TimeoutStoreGetter : public FrameworkUp {};

TEST_F(TimeoutStoreGetter, NoStoreIsNotInitialisedABadOutParameterIsRefused) {
    ZTTMSG::TimeoutStore* pStore = nullptr;
    testsupport::RaisedError missing = CatchError([&] { ZTTMSG_GetTimeoutStore(&pStore); });
    EXPECT_EQ(L"ZTSTD", missing.wstrModule);
    EXPECT_EQ(1185, missing.nCode);
    EXPECT_NE(std::wstring::npos, missing.wstrMessage.find(L"ZTTMSG")) << missing.wstrMessage;

    EXPECT_EQ(1187, CatchError([] { ZTTMSG_GetTimeoutStore(nullptr); }).nCode);
    FakeTimeoutStore store;
    // The out pointer already holds a store. The getter has to refuse it, because overwriting it
    // would lose a reference the caller may hold there.
    ZTTMSG::TimeoutStore* pTaken = &store;
    const testsupport::RaisedError taken = CatchError([&] { ZTTMSG_GetTimeoutStore(&pTaken); });
    EXPECT_EQ(1187, taken.nCode);
    EXPECT_NE(std::wstring::npos, taken.wstrMessage.find(L"ppStore")) << taken.wstrMessage;
}

TEST_F(TimeoutStoreGetter, AProvidedStoreIsHandedOutWithAReference) {
    // Lives on the stack, so Release only counts and deletes nothing. The count runs from 1 to 2
    // when set, 3 when fetched, then back to 2 and 1.
    struct Counted : FakeTimeoutStoreBase {
        long AddRef() override { return ++nRefs; }
        long Release() override { return --nRefs; }
        long nRefs = 1;
    } store;
    ZTTMSG_SetTimeoutStore(&store);
    EXPECT_EQ(2, store.nRefs);
    ZTTMSG::TimeoutStore* pStore = nullptr;
    ZTTMSG_GetTimeoutStore(&pStore);
    EXPECT_EQ(&store, pStore);
    EXPECT_EQ(3, store.nRefs);
    pStore->Release();
    // Must come before store leaves its scope, or the process-wide pointer would dangle.
    ZTTMSG_SetTimeoutStore(nullptr);
    EXPECT_EQ(1, store.nRefs);
}

}  // namespace
