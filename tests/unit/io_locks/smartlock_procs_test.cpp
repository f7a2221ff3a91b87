// Smart file locks against lock helper children: sharing, time-outs, the
// named critical section per path, and a killed holder.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/base/ztunique.h"
#include "std/io/ztioretry.h"
#include "std/io/ztsmartlock.h"
#include "support/child_run.h"
#include "support/killed_holder.h"
#include "unit/io/io_fixture.h"
#include "unit/io_locks/locks_holder.h"

namespace {

using io_test::Catch;
using locks_test::Holder;
using Smart = ZTSTD::CPointer<ZTSTD::SmartFileLock>;

class SmartLockProcs : public io_test::TempFolderTest {
protected:
    static Smart NewLock(const std::wstring& wstrPath) {
        // The pointer has to be empty when its address is passed: the factory refuses one that
        // already holds a lock, as BadArguments shows.
        Smart p;
        ZTSTD_CreateSmartFileLock(wstrPath, &p);
        return p;
    }
    static uint64_t SizeOf(const std::wstring& wstrPath) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExW(wstrPath.c_str(), GetFileExInfoStandard, &data);
        // Joins the two 32-bit halves: high 1 and low 0 give 4294967296.
        return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // Whether another process gets the file exclusively at once.
    static bool OtherProcessLocksAtOnce(const std::wstring& wstrPath) {
        const testsupport::ChildResult r =
            testsupport::RunChild(testsupport::OwnFolder() + L"locks_child.exe", L"probe " + agentdrv::QuoteArgument(wstrPath));
        return r.dwExitCode == 0 && r.vecLines.size() == 1 && r.vecLines[0] == L"locked";
    }
};

TEST_F(SmartLockProcs, SharedHoldsCoexistAndTheExclusiveOneWaitsThenEmptiesTheFile) {
    const std::wstring wstrLock = Path(L"shared.lck");
    // Nine bytes of old content, so the size shows later whether a lock attempt has emptied the
    // file.
    io_test::WriteBytes(wstrLock, "left over");
    Holder holder(L"smart", true, wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    Smart pShared = NewLock(wstrLock);
    // A time-out of 0 is enough although the child holds the file, because both holds are shared.
    pShared->Lock(false, 0);
    EXPECT_EQ(0, pShared->GetExclusiveState());

    // Windows resolves the "\..\" part, so this opens the same file under a different path string.
    Smart pExclusive = NewLock(wstrLock + L"\\..\\shared.lck");  // another spelling: no shared section
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { pExclusive->Lock(true, 300); }).nCode);
    EXPECT_GE(GetTickCount() - dwStart, 300u);
    EXPECT_EQ(-1, pExclusive->GetExclusiveState());
    // The failed attempt left the nine bytes alone: the file is emptied only when the exclusive
    // lock is really obtained.
    EXPECT_EQ(9u, SizeOf(wstrLock));

    // Both shared holds, this object's and the child's, must go before the exclusive lock can
    // succeed. After that the size drops from 9 to 0.
    pShared->Unlock();
    EXPECT_EQ(-1, pShared->GetExclusiveState());
    EXPECT_EQ(0u, holder.Release());
    pExclusive->Lock(true, 2000);
    EXPECT_EQ(1, pExclusive->GetExclusiveState());
    EXPECT_EQ(0u, SizeOf(wstrLock));
    pExclusive->Unlock();
    EXPECT_TRUE(io_test::Exists(wstrLock));  // never deleted
}

TEST_F(SmartLockProcs, NoWaitAgainstAHeldFileFailsAfterOneAttempt) {
    const std::wstring wstrLock = Path(L"held.lck");
    Holder holder(L"smart", false, wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    // The child's hold is exclusive, so it shuts out a shared request just as it does an exclusive
    // one.
    for (const bool bExclusive : {true, false}) {
        Smart p = NewLock(wstrLock);
        const DWORD dwStart = GetTickCount();
        EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { p->Lock(bExclusive, 0); }).nCode);
        EXPECT_LT(GetTickCount() - dwStart, 50u) << "the first pause is at least 50 ms";
        EXPECT_EQ(-1, p->GetExclusiveState());
    }
    EXPECT_EQ(0u, holder.Release());
}

TEST_F(SmartLockProcs, LockingALockedObjectIsAnAssertionAndKeepsTheHold) {
    const std::wstring wstrLock = Path(L"twice.lck");
    Smart p = NewLock(wstrLock);
    p->Lock(true, 0);
    // Even a shared request is refused on an object that is already locked, and as an assertion
    // rather than a time-out.
    const io_test::Raised r = Catch([&] { p->Lock(false, 0); });
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, r.nCode);
    // The message carries the text of the failed condition, so renaming that member in the lock
    // class breaks this check.
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"-1 == m_nExclusiveState")) << r.wstrMessage;
    EXPECT_EQ(1, p->GetExclusiveState());
    // The refused call must not have dropped the first hold, so another process is still kept out
    // until Unlock.
    EXPECT_FALSE(OtherProcessLocksAtOnce(wstrLock));
    p->Unlock();
    p->Unlock();  // nothing when not locked
    EXPECT_TRUE(OtherProcessLocksAtOnce(wstrLock));
}

// A Lock that waits for another process keeps the path's section: a second
// object on the same path (spelled with the other separator) waits for it
// even to unlock, one on another path does not.
TEST_F(SmartLockProcs, BothSeparatorsShareOneSectionThatALongLockHolds) {
    const std::wstring wstrLock = Path(L"cs.lck");
    std::wstring wstrSlashed = wstrLock;
    for (wchar_t& c : wstrSlashed)
        if (c == L'\\')
            c = L'/';
    Holder holder(L"smart", false, wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    struct Row {
        std::wstring wstrOther;
        bool bWaits;
    } rows[] = {{wstrSlashed, true}, {wstrLock + L"2", false}};
    for (const Row& row : rows) {
        Smart pWaiting = NewLock(wstrLock);
        Smart pOther = NewLock(row.wstrOther);
        // The child holds the file, so this Lock waits its full 1000 ms inside the section of the
        // path. Catch takes the time-out, which would otherwise end the program from this thread.
        std::thread locker([&] { Catch([&] { pWaiting->Lock(true, 1000); }); });
        // Lets the locker get into its wait first. About 800 ms of it then remain, hence at least
        // 500 for the same path in either spelling and under 300 for the other path.
        Sleep(200);
        const DWORD dwStart = GetTickCount();
        // This object was never locked and has nothing to give back, so the time measured is
        // purely the wait for the section.
        pOther->Unlock();
        const DWORD dwTook = GetTickCount() - dwStart;
        locker.join();
        if (row.bWaits)
            EXPECT_GE(dwTook, 500u) << row.wstrOther;
        else
            EXPECT_LT(dwTook, 300u) << row.wstrOther;
    }
    EXPECT_EQ(0u, holder.Release());
}

TEST_F(SmartLockProcs, OtherErrorsAreMappedAtOnce) {
    Smart p = NewLock(Path(L"missing\\x.lck"));
    const DWORD dwStart = GetTickCount();
    // A missing folder is no sign of a busy file, so waiting cannot help: the error comes back
    // within 50 ms although 5000 were allowed.
    const io_test::Raised r = Catch([&] { p->Lock(false, 5000); });
    EXPECT_LT(GetTickCount() - dwStart, 50u);
    EXPECT_EQ(Win32ErrorToStdCode(ERROR_PATH_NOT_FOUND), r.nCode);
    EXPECT_EQ(-1, p->GetExclusiveState());
}

// A busy file while the framework's I/O is suspended is refused at once
// instead of waited out.
TEST_F(SmartLockProcs, SuspendedIoRefusesABusyFile) {
    const std::wstring wstrLock = Path(L"suspended.lck");
    // Share mode 0 makes any further open of the file fail with a sharing violation while this
    // handle is open, which is what a busy file looks like to the lock.
    ZTSTD::UniqueFileHandle hOther(CreateFileW(wstrLock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(hOther);
    Smart p = NewLock(wstrLock);
    ZTSTD_IO::SetIoSuspended(true);
    const io_test::Raised r = Catch([&] { p->Lock(false, 5000); });
    // Switched back before the checks. Catch has already absorbed the error, so this line is
    // reached and later tests do not run with I/O suspended.
    ZTSTD_IO::SetIoSuspended(false);
    // Unavailable instead of Timeout tells the refusal from a wait that ran out.
    EXPECT_EQ(ZTSTD_ERR::Unavailable, r.nCode);
    EXPECT_EQ(9, r.nNewestTemplate);
    EXPECT_EQ(-1, p->GetExclusiveState());
}

TEST_F(SmartLockProcs, BadArguments) {
    Smart p;
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([&] { ZTSTD_CreateSmartFileLock(L"", &p); }).nCode);
    p = NewLock(Path(L"a.lck"));
    // p already holds a lock here. The factory rejects an output pointer that is not empty instead
    // of overwriting it, and names the parameter in its message.
    const io_test::Raised r = Catch([&] { ZTSTD_CreateSmartFileLock(Path(L"a.lck"), &p); });
    EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"ppSmartFileLock")) << r.wstrMessage;
}

TEST(SmartLockOutsideRun, NeedsTheNamedLockRegistry) {
    ZTSTD::CPointer<ZTSTD::SmartFileLock> p;
    // A plain TEST without the fixture, so nothing has set the framework up. Creating the lock
    // object fails already, before any Lock call.
    const io_test::Raised r = Catch([&] { ZTSTD_CreateSmartFileLock(L"C:\\x.lck", &p); });
    EXPECT_EQ(ZTSTD_ERR::NotInitialized, r.nCode);
    EXPECT_EQ(L"Object ZTSTD is not initialized", r.wstrMessage);
}

TEST_F(SmartLockProcs, AKilledHolderFreesTheFile) {
    for (const bool bShared : {false, true}) {
        const std::wstring wstrLock = Path(bShared ? L"killed_shared.lck" : L"killed.lck");
        // The macro ends the test if the helper reports a fatal failure, since the checks below
        // mean nothing unless the child really held the file when it was killed.
        ASSERT_NO_FATAL_FAILURE(testsupport::KillWhileHolding<Holder>(L"smart", bShared, wstrLock));
        Smart p = NewLock(wstrLock);
        // Windows closes the handles of a killed process, which frees the file without any
        // clean-up by the holder. The 2000 ms leave room for that to finish.
        p->Lock(true, 2000);
        EXPECT_EQ(1, p->GetExclusiveState());
        p->Unlock();
    }
}

}  // namespace
