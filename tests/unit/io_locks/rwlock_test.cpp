// The network-share read/write lock: the in-process reader/writer rules, the
// file lock its hooks take and give back, time-outs on either side, and the
// race of time-outs against hand-overs.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/io/ztnfsrwlock.h"
#include "std/io/ztsmartlock.h"
#include "support/child_run.h"
#include "unit/io/io_fixture.h"
#include "unit/io_locks/locks_holder.h"

namespace {

using io_test::Catch;
using locks_test::Holder;

// A smart file lock that records what the read/write lock asks of it.
class RecordingLock : public ZTSTD::SmartFileLock {
public:
    // The real lock is made here from the path, and the overrides below forward to it, so the
    // read/write lock under test works on a real file while its requests are noted.
    explicit RecordingLock(const std::wstring& wstrPath) { ZTSTD_CreateSmartFileLock(wstrPath, &m_pReal); }
    bool QueryInterface(const char* szInterface, void** ppObject) override {
        return m_pReal->QueryInterface(szInterface, ppObject);
    }
    void Lock(bool bExclusive, long lTimeout) override {
        // The letter is written before the real call, so an attempt that then times out is in the
        // record too.
        Record(bExclusive ? "X" : "S");
        m_pReal->Lock(bExclusive, lTimeout);
    }
    void Unlock() override {
        Record("U");
        m_pReal->Unlock();
    }
    long GetExclusiveState() override { return m_pReal->GetExclusiveState(); }
    std::string Calls() {
        // Lock and Unlock can arrive from several test threads, so the string is appended to and
        // copied out under the same mutex.
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_strCalls;
    }

private:
    void Record(const char* sz) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_strCalls += sz;
    }
    ZTSTD::CPointer<ZTSTD::SmartFileLock> m_pReal;
    std::mutex m_mutex;
    std::string m_strCalls;
};

using Recording = ZTSTD::RcClassImpl<RecordingLock>;

// Widens the window after a writer's file time-out has handed its hold on.
class PausingRwLock : public ZTSTD::NfsReadWriteLockImpl {
public:
    using NfsReadWriteLockImpl::NfsReadWriteLockImpl;

protected:
    // Runs on the timed-out writer's thread. Half a second is long enough for a waiting reader to
    // wake and go for the file while that writer is still inside its Lock call.
    void AfterTimeoutUnlock() override { Sleep(500); }
};

// The recording file lock is kept in m_pFile and also given to the read/write lock, so a test can
// compare the in-process state with what reached the file.
class RwLockTest : public io_test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        m_wstrLock = Path(L"rw.lck");
        m_pFile.Attach(new Recording(m_wstrLock));
        m_pRw = ZTSTD::NfsReadWriteLockImpl::Create(m_pFile);
    }
    // The downcast holds because SetUp makes m_pRw with NfsReadWriteLockImpl::Create. It reaches
    // GetFileLockCount, which the tests read next to GetState.
    ZTSTD::NfsReadWriteLockImpl* Impl() const { return static_cast<ZTSTD::NfsReadWriteLockImpl*>(m_pRw.Get()); }
    static bool OtherProcessLocksAtOnce(const std::wstring& wstrPath) {
        const testsupport::ChildResult r = testsupport::RunChild(testsupport::OwnFolder() + L"locks_child.exe",
                                                                 L"probe " + agentdrv::QuoteArgument(wstrPath));
        // Only exit code 0 with the single line "locked" counts as success. A child that ends in
        // another way reads as "not locked".
        return r.dwExitCode == 0 && r.vecLines.size() == 1 && r.vecLines[0] == L"locked";
    }

    std::wstring m_wstrLock;
    ZTSTD::CPointer<RecordingLock> m_pFile;
    ZTSTD::CPointer<ZTSTD::ReadWriteLock> m_pRw;
};

TEST_F(RwLockTest, ReadersOpenTheFileOnceAndTheLastOneClosesIt) {
    std::vector<std::thread> readers;
    std::atomic<int> nIn{0};
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            // A hold is not tied to its thread: these three readers end without unlocking, and the
            // main thread gives their holds back below.
            m_pRw->Lock(false, -1);
            ++nIn;
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(3, nIn.load());
    EXPECT_EQ(0, m_pRw->GetState());
    // Three readers inside, yet one hold on the file: the first reader's "S" covers the other two.
    EXPECT_EQ(1, Impl()->GetFileLockCount());
    EXPECT_EQ("S", m_pFile->Calls());
    m_pRw->Unlock();
    m_pRw->Unlock();
    // Two of the three holds are gone and the file is still shared (0). Only the third Unlock adds
    // the "U" and brings the state to -1.
    EXPECT_EQ(0, m_pFile->GetExclusiveState());
    m_pRw->Unlock();
    EXPECT_EQ("SU", m_pFile->Calls());
    EXPECT_EQ(-1, m_pRw->GetState());
    EXPECT_EQ(0, Impl()->GetFileLockCount());
    EXPECT_TRUE(OtherProcessLocksAtOnce(m_wstrLock));
}

TEST_F(RwLockTest, AWaitingWriterHoldsOffNewReadersAndReopensTheFileExclusively) {
    m_pRw->Lock(false, -1);
    std::atomic<bool> bWriterIn{false};
    std::thread writer([&] {
        m_pRw->Lock(true, -1);
        bWriterIn = true;
    });
    // Gives the writer time to queue up. If the reader below came first, it would simply join the
    // reader already inside.
    Sleep(200);
    // The lock is held by a reader only, so a second reader would fit. It is the queued writer
    // that makes this one run out its 100 ms.
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { m_pRw->Lock(false, 100); }).nCode) << "a reader waits behind a writer";
    EXPECT_FALSE(bWriterIn.load());
    m_pRw->Unlock();
    writer.join();
    EXPECT_EQ(1, m_pRw->GetState());
    EXPECT_EQ(-1, Impl()->GetFileLockCount());
    EXPECT_EQ(1, m_pFile->GetExclusiveState());
    // S is the first reader, U its release and X the writer's own file lock, so a shared file hold
    // is closed and reopened, not upgraded. The reader that timed out left no letter because it
    // never got as far as the file.
    EXPECT_EQ("SUX", m_pFile->Calls());
    EXPECT_FALSE(OtherProcessLocksAtOnce(m_wstrLock));
    m_pRw->Unlock();
    EXPECT_EQ("SUXU", m_pFile->Calls());
}

TEST_F(RwLockTest, AFileTimeOutGivesEverythingBack) {
    Holder holder(L"smart", false, m_wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    // Both kinds pass the in-process stage at once, as nobody else is inside, and then fail on the
    // file held by the child. The in-process hold must be undone too, hence state -1 and count 0
    // after each round.
    for (const bool bExclusive : {false, true}) {
        EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { m_pRw->Lock(bExclusive, 200); }).nCode);
        EXPECT_EQ(-1, m_pRw->GetState());
        EXPECT_EQ(0, Impl()->GetFileLockCount());
        EXPECT_EQ(-1, m_pFile->GetExclusiveState());
    }
    EXPECT_EQ(0u, holder.Release());
    // The same object has to work again once the child has let go, which a hold left over from the
    // two failures would prevent.
    m_pRw->Lock(true, 1000);
    m_pRw->Unlock();
}

TEST_F(RwLockTest, AWriterThatCannotWaitLeavesNoWaitingWriterBehind) {
    // The reader's hold outlives its thread, so the writer below meets a lock held by someone
    // else. One of the two Unlock calls at the end gives this hold back.
    std::thread holder([&] { m_pRw->Lock(false, -1); });
    holder.join();
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { m_pRw->Lock(true, 0); }).nCode);
    EXPECT_LT(GetTickCount() - dwStart, 500u) << "no wait at all";
    // A writer still counted as waiting would keep this reader out.
    m_pRw->Lock(false, 0);
    EXPECT_EQ(0, m_pRw->GetState());
    m_pRw->Unlock();
    m_pRw->Unlock();
    EXPECT_EQ(-1, m_pRw->GetState());
}

// A writer whose file lock times out hands its in-process hold to a waiting
// reader. That reader must take the file lock itself: while another process
// holds the file exclusively it cannot have the lock.
TEST_F(RwLockTest, AReaderHandedOnByATimedOutWriterStillNeedsTheFile) {
    // A separate lock on the same recording file, with the pause built in. The fixture's m_pRw
    // stays idle in this test.
    ZTSTD::CPointer<ZTSTD::ReadWriteLock> pRw(new ZTSTD::RcClassImpl<PausingRwLock>(m_pFile.Get()));
    Holder holder(L"smart", false, m_wstrLock);
    ASSERT_TRUE(holder.IsHolding());
    std::thread writer([&] { EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { pRw->Lock(true, 300); }).nCode); });
    // The writer starts at 0 ms and the reader queues behind it at about 100. At about 300 the
    // writer's file time-out hands the hold on and the writer sleeps until about 800. The reader's
    // own limit ends near 1600, so it has ample time to take the lock wrongly if it trusted the
    // hand-over alone.
    Sleep(100);
    const io_test::Raised r = Catch([&] { pRw->Lock(false, 1500); });
    writer.join();
    EXPECT_EQ(ZTSTD_ERR::Timeout, r.nCode) << "the reader got the lock while another process held the file";
    EXPECT_EQ(-1, pRw->GetState());
    EXPECT_EQ(0, static_cast<ZTSTD::NfsReadWriteLockImpl*>(pRw.Get())->GetFileLockCount());
    EXPECT_EQ(0u, holder.Release());
}

// Eight threads lock and unlock with time-outs of 0 to 3 ms, so that waits
// run out just as releases hand the lock on; afterwards nothing is held.
TEST_F(RwLockTest, EightThreadsOfShortTimeOuts_Stress) {
    constexpr int kThreads = 8;
    constexpr int kCycles = 5000;
    std::atomic<int> nWriters{0};
    std::atomic<int> nReaders{0};
    std::atomic<bool> bOverlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Fixed seeds (thread 0 gets 1, thread 1 gets 7920) make each thread draw the same
            // requests in every run; only the interleaving differs.
            std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
            for (int i = 0; i < kCycles; ++i) {
                const bool bExclusive = rng() % 3 == 0;
                const long lTimeout = static_cast<long>(rng() % 4);
                const io_test::Raised r = Catch([&] { m_pRw->Lock(bExclusive, lTimeout); });
                if (r.bRaised) {
                    // A time-out is expected here and leaves nothing to unlock. Another error code
                    // is reported through the same flag as an overlap.
                    if (r.nCode != ZTSTD_ERR::Timeout)
                        bOverlap = true;
                    continue;
                }
                if (bExclusive) {
                    // fetch_add returns the count before the addition, so anything but 0 means a
                    // second writer is inside. Writers and readers both raise their own count
                    // before looking at the other's, so of two that overlap at least one sees the
                    // other.
                    if (nWriters.fetch_add(1) != 0 || nReaders.load() != 0)
                        bOverlap = true;
                    // The count goes down before Unlock. The other way round, the next holder
                    // could enter and still see this one counted.
                    nWriters.fetch_sub(1);
                } else {
                    nReaders.fetch_add(1);
                    if (nWriters.load() != 0)
                        bOverlap = true;
                    nReaders.fetch_sub(1);
                }
                m_pRw->Unlock();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(bOverlap.load());
    // However the waits and hand-overs fell, the in-process state, the file count and the file
    // itself must all be free, and a child process confirms it from outside.
    EXPECT_EQ(-1, m_pRw->GetState());
    EXPECT_EQ(0, Impl()->GetFileLockCount());
    EXPECT_EQ(-1, m_pFile->GetExclusiveState());
    EXPECT_TRUE(OtherProcessLocksAtOnce(m_wstrLock));
}

}  // namespace
