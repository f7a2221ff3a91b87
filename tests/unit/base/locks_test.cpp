/*
 * Checks the critical section, the shared global locks and ObjectLock, which admits or refuses
 * guards and can wait until the admitted ones have left. Where blocking matters, a second thread
 * works against the test thread, and sleeps and tick counts show who waited for whom.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/base/objectlock.h"
#include "std/err/error.h"
#include "support/error_check.h"

namespace {

// The code of the framework error the call raises, 0 when it raises none.
int ErrorCodeOf(void (*pCall)()) {
    // The parameter is a plain function pointer, so only lambdas without captures fit.
    return testsupport::CatchError(pCall).nCode;
}

TEST(CriticalSection, NestsOnOneThreadAndExcludesOthers) {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pCS;
    ASSERT_TRUE(ZTSTD_CreateCriticalSection(&pCS));
    ASSERT_NE(nullptr, pCS.Get());
    std::atomic<bool> bEntered{false};
    // Entered twice, so the other thread may get in only after the second Leave.
    pCS->Enter();
    pCS->Enter();
    std::thread other([&] {
        ZTSTD::AutoCriticalSection g(pCS);
        bEntered = true;
    });
    // Gives the other thread time to get in wrongly. If it starts late the flag is still false, so
    // a slow machine cannot fail this check.
    Sleep(50);
    EXPECT_FALSE(bEntered.load());
    pCS->Leave();
    Sleep(50);
    EXPECT_FALSE(bEntered.load());  // still held once
    pCS->Leave();
    other.join();
    EXPECT_TRUE(bEntered.load());
}

// Both a null address and a holder that is already filled are refused with 1187.
TEST(CriticalSection, OutParameterMustBeEmpty) {
    EXPECT_EQ(1187, ErrorCodeOf([] { ZTSTD_CreateCriticalSection(nullptr); }));
    EXPECT_EQ(1187, ErrorCodeOf([] {
                  ZTSTD::CPointer<ZTSTD::CriticalSection> p;
                  ZTSTD_CreateCriticalSection(&p);
                  ZTSTD_CreateCriticalSection(&p);
              }));
}

TEST(GlobalLocks, SameObjectEachTimeAndOutParameterChecked) {
    using Getter = void (*)(ZTSTD::CriticalSection**);
    // Each getter must hand out the same object twice, then refuse the holder that is still
    // filled.
    for (Getter get : {Getter(ZTSTD_GetInitLock), Getter(ZTSTD_GetGlobalCS1), Getter(ZTSTD_GetGlobalCS2)}) {
        ZTSTD::CPointer<ZTSTD::CriticalSection> a, b;
        get(&a);
        get(&b);
        ASSERT_NE(nullptr, a.Get());
        EXPECT_EQ(a.Get(), b.Get());
        try {
            get(&a);
            ADD_FAILURE() << "non-empty ppCS accepted";
        } catch (ZTERR::Error* pError) {
            EXPECT_EQ(1187, pError->GetId());
            EXPECT_STREQ(L"Bad parameter \"ppCS\"", pError->GetMsg());
            pError->Release();
        }
    }
    ZTSTD::CPointer<ZTSTD::CriticalSection> one, two;
    ZTSTD_GetGlobalCS1(&one);
    ZTSTD_GetGlobalCS2(&two);
    EXPECT_NE(one.Get(), two.Get());
}

TEST(ObjectLock, StartsDisallowedAndAllowAdmits) {
    ZTSTD::ObjectLock lock;
    {
        // The block ends the refused guard before Allow is called.
        ZTSTD::ObjectLock::Guard g(lock);
        EXPECT_FALSE(g.IsEntered());
    }
    lock.Allow();
    ZTSTD::ObjectLock::Guard g(lock);
    EXPECT_TRUE(g.IsEntered());
}

TEST(ObjectLock, DisallowWhileInsideRefusesNewGuardsAndReportsPreviousState) {
    ZTSTD::ObjectLock lock;
    lock.Allow();
    ZTSTD::ObjectLock::Guard inside(lock);
    ASSERT_TRUE(inside.IsEntered());
    // Returns whether guards were admitted until now: true the first time, false the second. It
    // returns although a guard is still inside.
    EXPECT_TRUE(lock.Disallow());
    EXPECT_FALSE(lock.Disallow());
    ZTSTD::ObjectLock::Guard refused(lock);
    EXPECT_FALSE(refused.IsEntered());
    ZTSTD::ObjectLock::Guard refusedAgain(lock);
    EXPECT_FALSE(refusedAgain.IsEntered());
}

TEST(ObjectLock, WaitUnusedReturnsWhenLastGuardLeaves) {
    ZTSTD::ObjectLock lock;
    lock.Allow();
    std::atomic<bool> bInside{false};
    std::atomic<ULONGLONG> nLeftAt{0};
    // The inner guard leaves after about 150 ms, the outer one after about 300, so a wait that
    // ended with the inner guard would return too early.
    std::thread user([&] {
        ZTSTD::ObjectLock::Guard a(lock);
        {
            ZTSTD::ObjectLock::Guard b(lock);
            bInside = true;
            Sleep(150);
        }
        Sleep(150);  // still one user inside
        nLeftAt = GetTickCount64();
    });
    // Disallow must come after both guards are in, otherwise they could be refused themselves.
    while (!bInside)
        Sleep(1);
    lock.Disallow();
    lock.WaitUnused();
    const ULONGLONG nReturnedAt = GetTickCount64();
    user.join();
    ASSERT_NE(0u, nLeftAt.load());
    // The 20 ms allow for the coarse tick count; adding them on this side avoids an unsigned
    // difference below zero.
    EXPECT_GE(nReturnedAt + 20, nLeftAt.load());  // not before the last guard left
    EXPECT_LE(nReturnedAt, nLeftAt.load() + 400);  // one poll pass is about 100 ms

    const ULONGLONG nStart = GetTickCount64();
    lock.WaitUnused();  // unused: returns at once
    EXPECT_LT(GetTickCount64() - nStart, 50u);
}

}  // namespace
