// Allocation failures inside the raise functions: the pre-made out-of-memory
// error is raised in place of the one that could not be made.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"

namespace {
// While set, every operator new of this test program fails.
std::atomic<bool> g_bFailAllocations{false};
}  // namespace

// The default delete gives malloc's blocks back.
void* operator new(size_t nSize) {
    if (g_bFailAllocations.load())
        throw std::bad_alloc();
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

TEST(OutOfMemory, SystemTextWithoutRoomGivesThePremadeError) {
    ErrorPtr pPremade;
    pPremade.Attach(ZTERR_GetOutOfMemoryError());  // made now, while there is room
    ASSERT_NE(nullptr, pPremade.Get());
    for (bool bMap : {true, false}) {
        int nCode = 0;
        bool bBadAlloc = false;
        ErrorPtr pRaised;
        g_bFailAllocations.store(true);
        try {
            ZTSTD_ThrowAlwaysLastErrorCode(ERROR_ACCESS_DENIED, "oom.cpp", 7, bMap);
        } catch (ZTERR::Error* pCaught) {
            g_bFailAllocations.store(false);
            pRaised.Attach(pCaught);
            nCode = pCaught->GetId();
        } catch (const std::bad_alloc&) {
            g_bFailAllocations.store(false);
            bBadAlloc = true;
        }
        g_bFailAllocations.store(false);
        EXPECT_FALSE(bBadAlloc) << bMap;
        EXPECT_EQ(1183, nCode) << bMap;
        EXPECT_EQ(pPremade.Get(), pRaised.Get()) << bMap;
    }
}

}  // namespace
