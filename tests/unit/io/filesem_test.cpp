// The lock-file semaphore within one process: two objects on one file
// exclude each other exactly as two processes do.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "io_fixture.h"
#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztioretry.h"
#include "support/new_filesem.h"
#include "support/trace_capture.h"

namespace {

using io_test::Catch;
using io_test::Exists;
using io_test::Raised;
using Sem = ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock>;

class FileSemTest : public io_test::TempFolderTest {
protected:
    // Two calls with one path give two independent objects, each with a lock mode of its own.
    Sem NewSem(const std::wstring& wstrPath) { return new_filesem::NewFileSem(wstrPath); }
};

TEST_F(FileSemTest, ModesFollowEnterAndLeaveAndTheFileGoesWithTheLastHolder) {
    const std::wstring wstrLock = Path(L"a.lock");
    Sem p1 = NewSem(wstrLock);
    Sem p2 = NewSem(wstrLock);
    EXPECT_EQ(wstrLock, p1->GetFileName());
    // Mode -1 means not entered, 1 shared and 0 exclusive.
    EXPECT_EQ(-1, p1->GetLockMode());
    p1->Enter(true, 0);
    p2->Enter(true, 0);
    EXPECT_EQ(1, p1->GetLockMode());
    // Two shared holders exclude an exclusive one. A time-out of 0 makes the refusal immediate
    // instead of waiting for them.
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { NewSem(wstrLock)->Enter(false, 0); }).nCode);
    p1->Leave();
    EXPECT_TRUE(Exists(wstrLock));  // still open in p2
    EXPECT_EQ(-1, p1->GetLockMode());
    p2->Leave();
    EXPECT_FALSE(Exists(wstrLock));
    // Entering for delete counts as exclusive: the mode is 0 and even a shared attempt by p2 times
    // out.
    p1->EnterForDelete(0);
    EXPECT_EQ(0, p1->GetLockMode());
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { p2->Enter(true, 0); }).nCode);
    // A failed enter leaves the object unentered, so p2 needs no Leave.
    EXPECT_EQ(-1, p2->GetLockMode());
    p1->Leave();
}

TEST_F(FileSemTest, EnteringTwiceIsABrokenState) {
    Sem p = NewSem(Path(L"twice.lock"));
    p->Enter(false, 0);
    // One object holds at most one lock, even if the second request is for a weaker mode. The
    // refusal leaves the first lock in place, which is why the mode is still 0 and Leave is still
    // due.
    const Raised r = Catch([&] { p->Enter(true, 0); });
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, r.nCode);
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"!m_hFile"));
    EXPECT_EQ(2, r.nNewestTemplate);
    EXPECT_EQ(0, p->GetLockMode());
    p->Leave();
}

TEST_F(FileSemTest, LeaveUnenteredDeletesAnUnheldLockFileOnly) {
    const std::wstring wstrLock = Path(L"stale.lock");
    io_test::WriteBytes(wstrLock, "");
    Sem p = NewSem(wstrLock);
    // The handle does not share delete access, so the file cannot be removed while it is open.
    // Leave must accept that without raising.
    HANDLE hOther = CreateFileW(wstrLock.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    p->Leave();
    EXPECT_TRUE(Exists(wstrLock));
    CloseHandle(hOther);
    p->Leave();
    EXPECT_FALSE(Exists(wstrLock));
}

// A folder opened as a lock file is denied on every attempt: it fails at
// once whatever the time-out, with the template naming it.
TEST_F(FileSemTest, ADirectoryRaisesAccessDeniedAtOnce) {
    const std::wstring wstrDir = Path(L"folder");
    CreateDirectoryW(wstrDir.c_str(), nullptr);
    for (bool bShared : {false, true}) {
        Sem p = NewSem(wstrDir);
        const DWORD dwStart = GetTickCount();
        const Raised r = Catch([&] { p->Enter(bShared, -1); });
        // An endless time-out that returns within a second proves there was no waiting for a
        // permanent error. The unsigned subtraction stays right when the tick counter wraps: from
        // 0xFFFFFFF0 to 0x10 gives 32 ms.
        EXPECT_LT(GetTickCount() - dwStart, 1000u);
        EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
        EXPECT_EQ(static_cast<int>(ERROR_ACCESS_DENIED), r.nSubcode);
        EXPECT_EQ(2, r.nNewestTemplate);
        EXPECT_EQ(wstrDir, r.wstrLocPar3);
        EXPECT_EQ(-1, p->GetLockMode());
    }
    EXPECT_TRUE(Exists(wstrDir));
}

TEST_F(FileSemTest, TimeoutIsWaitedOutWithGrowingPauses) {
    const std::wstring wstrLock = Path(L"wait.lock");
    Sem pHolder = NewSem(wstrLock);
    pHolder->Enter(false, 0);
    TraceCapture capture(5);
    const DWORD dwStart = GetTickCount();
    const Raised r = Catch([&] { NewSem(wstrLock)->Enter(true, 400); });
    const DWORD dwElapsed = GetTickCount() - dwStart;
    EXPECT_EQ(ZTSTD_ERR::Timeout, r.nCode);
    // The wait may not end early; the upper bound leaves room for a slow machine but catches
    // pauses that grow far past the time-out.
    EXPECT_GE(dwElapsed, 400u);
    EXPECT_LT(dwElapsed, 2000u);
    // At least two traced attempts show that the lock was retried. Inserts are numbered by their
    // place in the format, so the error code is number 1, after the function name.
    const auto attempts = capture.StartingWith(L"%hs: error 0x%X for '%ls', i=%zd");
    ASSERT_GE(attempts.size(), 2u);
    EXPECT_EQ(static_cast<unsigned long long>(ERROR_SHARING_VIOLATION), attempts[0].vecNumbers[1]);
    pHolder->Leave();
}

TEST_F(FileSemTest, SuspendedInputOutputEndsASecondInterfaceWait) {
    const std::wstring wstrLock = Path(L"suspend.lock");
    Sem pHolder = NewSem(wstrLock);
    pHolder->Enter(false, 0);
    Sem p = NewSem(wstrLock);
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock2> p2;
    // Asks the same object for its second interface by name; both pointers then act on one lock
    // state.
    ASSERT_TRUE(p->QueryInterface("FileSemaphoreNoReadLock2", reinterpret_cast<void**>(&p2)));
    ZTSTD_IO::SetIoSuspended(true);
    // The holder stays in and the time-out is endless, so suspension is the only thing here that
    // can end this wait.
    const Raised r = Catch([&] { p2->Enter2(true, -1, true); });
    // Catch has taken the exception, so this reset is reached after the failure. Without it the
    // later Enter2 would run while input and output is still suspended.
    ZTSTD_IO::SetIoSuspended(false);
    EXPECT_EQ(ZTSTD_ERR::Unavailable, r.nCode);
    pHolder->Leave();
    p2->Enter2(true, 0, true);
    // Entered through the second interface, seen and left through the first.
    EXPECT_EQ(1, p->GetLockMode());
    p->Leave();

    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pFirst;
    EXPECT_TRUE(p2->QueryInterface("FileSemaphoreNoReadLock", reinterpret_cast<void**>(&pFirst)));
    // Asking back from the second interface must lead to the very same pointer.
    EXPECT_EQ(p.Get(), pFirst.Get());
    void* pNone = nullptr;
    EXPECT_FALSE(p->QueryInterface("ZTSTD::ZTSTDTMP::TmpData", &pNone));
}

TEST_F(FileSemTest, FactoriesCheckTheirArguments) {
    using Factory = void (*)(const std::wstring&, ZTSTD::FileSemaphoreNoReadLock**);
    // The common function type lets one loop hold the four factories to the same argument checks.
    const Factory factories[] = {ZTSTD_CreateFileSemaphoreNoReadLock, ZTSTD_CreateFileSemaphoreNoReadLock_Mirrored,
                                 ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror,
                                 ZTSTD_CreateFileSemaphoreNoReadLock_Global};
    for (Factory factory : factories) {
        Sem p;
        Raised r = Catch([&] { factory(L"", &p); });
        EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"wsName"));
        r = Catch([&] { factory(Path(L"x.lock"), nullptr); });
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"ppSem"));
        factory(Path(L"x.lock"), &p);
        // Mirroring is off in this process: every lock lies where it is named.
        EXPECT_EQ(Path(L"x.lock"), p->GetFileName());
        // A copy of p is a filled out parameter, which the factory must refuse.
        Sem pAgain = p;
        r = Catch([&] { factory(Path(L"x.lock"), &pAgain); });
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"ppSem"));
    }
    const Raised r = Catch([] { ZTSTD_IO::FileSemMirrorPath(nullptr, false); });
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"szwLckFile"));
    EXPECT_FALSE(ZTSTD_IO::FileSemMirrorPath(L"C:\\x.lock", true).bMirrored);
}

}  // namespace
