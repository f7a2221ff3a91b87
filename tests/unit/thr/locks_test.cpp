/*
 * Tests the thread locks: a counting semaphore, critical sections shared by name, and a semaphore
 * built on a lock file and held by a scope guard. Raised errors are caught and reduced to their
 * code, so a refusal can be compared like a return value. Named locks need a running framework,
 * which the NamedLocks fixture starts and stops around each of its tests. Locks are held through
 * counted pointers, so when those pointers are released decides how long a name keeps its lock.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/err/error.h"
#include "std/io/ztfilesem.h"
#include "std/hstd/ztinit.h"
#include "std/thr/ztautofilesem.h"
#include "std/thr/ztlockbyname.h"
#include "std/thr/ztsemaphore.h"
#include "support/error_check.h"
#include "support/temp_path.h"

namespace {

// The code of the framework error the call raises, 0 when it raises none.
int ErrorCodeOf(void (*pCall)()) {
    // The parameter is a plain function pointer, which takes only lambdas without captures;
    // callers therefore declare their pointers inside the lambda.
    return testsupport::CatchError(pCall).nCode;
}

TEST(Semaphore, CountsUnitsAndTimesOut) {
    ZTSTD::CPointer<ZTSTD::Semaphore> pSem;
    ASSERT_TRUE(ZTSTD_CreateSemaphore(&pSem, 0));
    EXPECT_FALSE(pSem->Wait(0));
    pSem->Post();
    EXPECT_TRUE(pSem->Wait(0));
    EXPECT_FALSE(pSem->Wait(0));
    const DWORD dwStart = GetTickCount();
    EXPECT_FALSE(pSem->Wait(50));
    // The tick count advances in steps of several milliseconds, so a 50 ms wait can measure a
    // little short; 40 leaves room for that.
    EXPECT_GE(GetTickCount() - dwStart, 40u);

    // A negative time-out waits until another thread posts.
    std::thread poster([&pSem] {
        Sleep(50);
        pSem->Post();
    });
    // The count is 0 here, so only the poster's unit can end this wait. A post that came before
    // the wait would be kept as a unit and serve as well.
    EXPECT_TRUE(pSem->Wait(-1));
    poster.join();
}

TEST(Semaphore, OutParameterRule) {
    EXPECT_EQ(1187, ErrorCodeOf([] { ZTSTD_CreateSemaphore(nullptr, 0); }));
    EXPECT_EQ(1187, ErrorCodeOf([] {
        ZTSTD::CPointer<ZTSTD::Semaphore> pSem;
        ZTSTD_CreateSemaphore(&pSem, 0);
        ZTSTD_CreateSemaphore(&pSem, 0);  // already holds one
    }));
    EXPECT_EQ(1187, ErrorCodeOf([] {
        ZTSTD::CPointer<ZTSTD::CriticalSection> pCS;
        ZTSTD_CreateCriticalSection(&pCS);
        ZTSTD_CreateCriticalSection(&pCS);
    }));
}

class NamedLocks : public ::testing::Test {
protected:
    void SetUp() override { ZTSTD_Initialize(); }
    void TearDown() override { ZTSTD_Deinitialize(); }
};

TEST_F(NamedLocks, OneObjectPerNameWhileHeld) {
    ZTSTD::CPointer<ZTSTD::CriticalSection> p1, p2, p3, pOther;
    ZTSTD_GetCritSecByName(&p1, L"C:\\locks\\a.lck");
    ZTSTD_GetCritSecByName(&p2, L"C:\\locks\\a.lck");
    ZTSTD_GetCritSecByName(&pOther, L"C:\\LOCKS\\A.LCK");  // case makes another name
    EXPECT_EQ(p1.Get(), p2.Get());
    EXPECT_NE(p1.Get(), pOther.Get());
    // Both holders have to go before the name is dropped; pOther holds a different name and does
    // not count.
    p1.Release();
    p2.Release();
    // The name left with its last holder; a new request makes a working lock again.
    ZTSTD_GetCritSecByName(&p3, L"C:\\locks\\a.lck");
    ZTSTD::CPointer<ZTSTD::CriticalSection> pSame;
    ZTSTD_GetCritSecByName(&pSame, L"C:\\locks\\a.lck");
    // Compared with a second request and not with the old lock, whose address the allocator may
    // hand out again.
    EXPECT_EQ(p3.Get(), pSame.Get());
    ZTSTD::AutoCriticalSection guard(p3);
}

TEST_F(NamedLocks, EnterExcludesOtherThreadsAndNests) {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_GetCritSecByName(&pLock, L"shared");
    std::atomic<int> nInside{0};
    std::atomic<bool> bOverlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ZTSTD::CPointer<ZTSTD::CriticalSection> pMine;
                // Looked up afresh on each turn so that the lookups race too; pLock keeps the name
                // alive, so all threads get the same object.
                ZTSTD_GetCritSecByName(&pMine, L"shared");
                ZTSTD::AutoCriticalSection outer(pMine);
                // The second entry by the same thread has to nest, or the thread would wait for
                // itself.
                ZTSTD::AutoCriticalSection inner(pMine);
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread is inside.
                if (nInside.fetch_add(1) != 0)
                    bOverlap = true;
                nInside.fetch_sub(1);
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_FALSE(bOverlap.load());
}

TEST(NamedLocksOutsideRun, RefusedBeforeTheFrameworkStarts) {
    EXPECT_EQ(1185, ErrorCodeOf([] {
        ZTSTD::CPointer<ZTSTD::CriticalSection> p;
        ZTSTD_GetCritSecByName(&p, L"x");
    }));
}

// The guard holds the semaphore for its scope: entered in the mode asked,
// left (which deletes the unheld lock file) and released at its end.
TEST(AutoFileSemaphore, HoldsTheLockForItsScope) {
    ZTSTD_Initialize();
    const std::wstring wstrLock =
        testsupport::TempPath(L"autofilesem_" + std::to_wstring(GetCurrentProcessId()) + L".lock");
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pOther;
    ZTSTD_CreateFileSemaphoreNoReadLock(wstrLock, &pSem);
    ZTSTD_CreateFileSemaphoreNoReadLock(wstrLock, &pOther);
    {
        ZTSTD::AutoFileSemaphore guard(pSem, false, 500);
        EXPECT_EQ(0, pSem->GetLockMode());
        EXPECT_EQ(3, pSem->AddRef());  // ours, the guard's, this one
        pSem->Release();
        // pOther is a second object on the same lock file; with a time-out of 0 it fails at once
        // while the guard holds the lock.
        EXPECT_EQ(ZTSTD_ERR::Timeout, testsupport::CatchError([&] { pOther->Enter(true, 0); }).nCode);
    }
    EXPECT_EQ(-1, pSem->GetLockMode());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wstrLock.c_str()));
    // One reference is pSem's and one is this call's, so the guard has given its own back.
    EXPECT_EQ(2, pSem->AddRef());
    pSem->Release();
    {
        ZTSTD::AutoFileSemaphore shared(pSem, true, 0);
        EXPECT_EQ(1, pSem->GetLockMode());
    }
    ZTSTD_Deinitialize();
}

}  // namespace
