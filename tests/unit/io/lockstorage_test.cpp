// The lock storages and the locks over them, in one process: counts and
// traces per key, the global lock's in-process exclusion, the global file
// semaphore, and the network-share-compatible semaphore's shared holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errcodes.h"
#include "std/io/ztclustersems.h"
#include "std/io/ztfilelockimpl.h"
#include "std/io/ztlockstorage.h"
#include "std/io/ztlockstorageimpl.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"

namespace {

using io_test::Catch;

// The framework is up outside both modes here, so the fixture makes the
// storages itself.
class LockStorageTest : public io_test::TempFolderTest {
protected:
    // The storages are made after the framework is up and destroyed before it goes down; TearDown
    // mirrors this order.
    void SetUp() override {
        TempFolderTest::SetUp();
        ZTSTD::CreateLockStorages();
    }
    void TearDown() override {
        ZTSTD::DestroyLockStorages();
        TempFolderTest::TearDown();
    }
    // Gives another spelling of the same path: with both flags C:\T\a becomes C:/T/A, with neither
    // it comes back unchanged. Doubled separators are kept.
    static std::wstring Variant(std::wstring wstr, bool bUpper, bool bSlashes) {
        for (wchar_t& c : wstr) {
            if (bSlashes && c == L'\\')
                c = L'/';
            if (bUpper)
                c = towupper(c);
        }
        return wstr;
    }
};

// A plain TEST, because the fixture would make the very storages whose absence is checked here.
// Asking for one then raises NotInitialized, while CreateFileLock still works and hands out the
// local lock.
TEST(LockStoragesOutsideTheModes, AreAbsent) {
    ZTSTD_Initialize();
    EXPECT_FALSE(ZTSTD::HasLockStorages());
    EXPECT_EQ(ZTSTD_ERR::NotInitialized, Catch([] { ZTSTD::GetGlobalLockStorage(); }).nCode);
    ZTSTD::CPointer<ZTSTD::Lock> pLock;
    ZTSTD::CreateFileLock(pLock, L"C:\\x.lock");
    EXPECT_NE(nullptr, dynamic_cast<ZTSTD::LocalLockImpl*>(pLock.Get()));
    ZTSTD_Deinitialize();
}

TEST_F(LockStorageTest, SpellingsOfOnePathShareOneEntry) {
    // The path holds a doubled backslash, so the key has to cope with repeated separators as well
    // as with case and slash direction.
    const std::wstring wstrPath = Path(L"Dir\\\\flag.lock");
    // The steps form one running count: 1, 2, 3, 2, 1, 0, 1, 0. Going from 0 to 1 is traced as ADD
    // and from 1 to 0 as REM; changes above that are INC and DEC. The seventh step shows that a
    // removed entry can be added again.
    struct Step {
        bool bPut;
        bool bUpper;
        bool bSlashes;
        unsigned nCount;
        const char* szWhat;
    } steps[] = {
        {true, false, false, 1, "ADD"}, {true, true, false, 2, "INC"}, {true, false, true, 3, "INC"},
        {false, true, true, 2, "DEC"},  {false, false, false, 1, "DEC"}, {false, false, true, 0, "REM"},
        {true, true, true, 1, "ADD"},   {false, false, false, 0, "REM"},
    };
    ZTSTD::SharedLockStorage& storage = ZTSTD::GetSharedLockStorage();
    TraceCapture capture(4);
    for (const Step& step : steps) {
        const std::wstring wstrSpelling = Variant(wstrPath, step.bUpper, step.bSlashes);
        if (step.bPut)
            storage.Put(wstrSpelling);
        else
            storage.Del(wstrSpelling);
        // The count is read through the first spelling whichever one was put or deleted, so a
        // spelling with its own entry would show up as a wrong number.
        EXPECT_EQ(step.nCount, storage.GetCount(wstrPath)) << step.szWhat;
    }
    const std::vector<CapturedTrace> traces = capture.StartingWith(L"%hs: %hs m_pLock='%p', m_pMemShared='%p'");
    // One trace per step is required before the loop, since traces[i] is compared with steps[i].
    ASSERT_EQ(std::size(steps), traces.size());
    for (size_t i = 0; i < traces.size(); ++i) {
        // The captured arguments share one index across texts and numbers: 1 is the action, 4 the
        // key and 5 the count. Texts are captured wide, hence the narrowing before the comparison.
        EXPECT_EQ(steps[i].szWhat, std::string(traces[i].vecTexts[1].begin(), traces[i].vecTexts[1].end()));
        EXPECT_EQ(ZTSTD::LockStorageKey(wstrPath),
                  std::string(traces[i].vecTexts[4].begin(), traces[i].vecTexts[4].end()));
        EXPECT_EQ(steps[i].nCount, traces[i].vecNumbers[5]);
    }
    EXPECT_EQ(32u, ZTSTD::LockStorageKey(wstrPath).size());
    // The last step took the count to 0, so one more Del has no entry to act on and raises instead
    // of going below zero.
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, Catch([&] { storage.Del(wstrPath); }).nCode);
}

TEST_F(LockStorageTest, ASecondGlobalLockOfTheProcessWaitsForTheFirst) {
    const std::wstring wstrPath = Path(L"global.lock");
    ZTSTD::CPointer<ZTSTD::Lock> pFirst(new ZTSTD::RcClassImpl<ZTSTD::GlobalLockImpl>(wstrPath.c_str()));
    ZTSTD::CPointer<ZTSTD::Lock> pSecond(new ZTSTD::RcClassImpl<ZTSTD::GlobalLockImpl>(wstrPath.c_str()));
    ZTSTD::GlobalLockStorage& storage = ZTSTD::GetGlobalLockStorage();
    pFirst->Enter(-1);
    // Entering the same object twice is a usage error and raises at once; a second object on the
    // same path waits and times out, as the next call shows.
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, Catch([&] { pFirst->Enter(0); }).nCode);
    const io_test::Raised r = Catch([&] { pSecond->Enter(100); });
    EXPECT_EQ(ZTSTD_ERR::Timeout, r.nCode);
    EXPECT_EQ(L"Wait timeout error while locking the file '" + wstrPath + L"'", r.wstrMessage);
    // The count is still 1: the second lock's failed wait left nothing behind in the storage.
    EXPECT_EQ(1u, storage.GetCount(wstrPath));
    TraceCapture capture(4);
    pFirst->Leave();
    EXPECT_EQ(0u, storage.GetCount(wstrPath));
    // A global lock's trace has its own format, unlike the one of the shared storage. The capture
    // starts after both Enter calls, so only the removal by Leave is in it.
    ASSERT_EQ(1u, capture.StartingWith(L"%hs: %hs oLock.m_pLock='%p'").size());
    EXPECT_EQ(L"REM", capture.StartingWith(L"%hs: %hs oLock.m_pLock='%p'")[0].vecTexts[1]);
    // Leaving gives up the lock but not the lock file, which stays on disk.
    EXPECT_TRUE(io_test::Exists(wstrPath));
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, Catch([&] { pFirst->Leave(); }).nCode);
    // A zero wait succeeds now, so the earlier timeout has not spoiled the second object and the
    // first one really let go.
    pSecond->Enter(0);
    ZTSTD::CPointer<ZTSTD::NamedObject> pNamed;
    ASSERT_TRUE(pSecond->QueryInterface("ZTSTD::NamedObject", reinterpret_cast<void**>(&pNamed)));
    EXPECT_EQ(wstrPath, pNamed->GetName());
    pSecond->Leave();
}

TEST_F(LockStorageTest, AGlobalLockWhoseFileIsBusyGivesEverythingBack) {
    const std::wstring wstrPath = Path(L"busy.lock");
    // Share mode 0 makes any other open of the file fail, and OPEN_ALWAYS creates it first. The
    // in-process part of the lock is free, so Enter gets past it and fails at the file.
    HANDLE hOther = CreateFileW(wstrPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ZTSTD::CPointer<ZTSTD::Lock> p(new ZTSTD::RcClassImpl<ZTSTD::GlobalLockImpl>(wstrPath.c_str()));
    const io_test::Raised r = Catch([&] { p->Enter(0); });
    CloseHandle(hOther);
    EXPECT_EQ(ZTSTD_ERR::Timeout, r.nCode);
    EXPECT_EQ(2, r.nNewestTemplate);
    EXPECT_EQ(wstrPath, r.wstrLocPar3);
    // Both halves must be undone after the failure: the storage entry, checked here, and the
    // in-process semaphore, checked by entering again below.
    EXPECT_EQ(0u, ZTSTD::GetGlobalLockStorage().GetCount(wstrPath));
    p->Enter(0);  // the semaphore was posted back
    p->Leave();
}

TEST_F(LockStorageTest, GlobalFileSemaphoreExclusiveHoldsExcludeSharedOnesNeverWait) {
    const std::wstring wstrPath = Path(L"flags.lock");
    using Sem = ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock>;
    Sem pFirst(new ZTSTD::RcClassImpl<ZTSTD::FileSemGlobalLockImpl>(wstrPath));
    Sem pSecond(new ZTSTD::RcClassImpl<ZTSTD::FileSemGlobalLockImpl>(wstrPath));
    Sem pReader(new ZTSTD::RcClassImpl<ZTSTD::FileSemGlobalLockImpl>(wstrPath));
    pFirst->Enter(false, -1);
    // GetLockMode gives -1 when nothing is held, 0 for an exclusive hold and 1 for a shared one.
    EXPECT_EQ(0, pFirst->GetLockMode());
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { pSecond->Enter(false, 100); }).nCode);
    EXPECT_EQ(-1, pSecond->GetLockMode());
    // The first object still holds the path exclusively, yet a shared Enter with no wait succeeds.
    pReader->Enter(true, 0);
    EXPECT_EQ(1, pReader->GetLockMode());
    // Shared holds do not nest on one object either: a second Enter before Leave raises, and the
    // message quotes the failed condition.
    const io_test::Raised r = Catch([&] { pReader->Enter(true, 0); });
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, r.nCode);
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"LCK_STATE_UNLOCKED == m_nState")) << r.wstrMessage;
    pReader->Leave();
    pFirst->Leave();
    pFirst->Leave();  // nothing when not held
    // A hold taken for deletion reports the same mode as an exclusive one.
    pSecond->EnterForDelete(0);
    EXPECT_EQ(0, pSecond->GetLockMode());
    pSecond->Leave();
    // Outside a cluster the global lock is the local one: the lock file where it is named.
    EXPECT_EQ(wstrPath, pSecond->GetFileName());
}

TEST_F(LockStorageTest, ShareCompatibleSemaphoresOfOneProcessShareTheFileLock) {
    const std::wstring wstrPath = Path(L"nfs.lock");
    using Sem = ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock>;
    Sem pFirst(new ZTSTD::RcClassImpl<ZTSTD::NfsCompatFSLockImpl>(wstrPath));
    // The second reader names the file in upper case with forward slashes, so sharing depends on
    // the storage key and not on the text of the path.
    Sem pSecond(new ZTSTD::RcClassImpl<ZTSTD::NfsCompatFSLockImpl>(Variant(wstrPath, true, true)));
    Sem pWriter(new ZTSTD::RcClassImpl<ZTSTD::NfsCompatFSLockImpl>(wstrPath));
    ZTSTD::SharedLockStorage& storage = ZTSTD::GetSharedLockStorage();
    TraceCapture capture(4);
    pFirst->Enter(true, -1);
    pSecond->Enter(true, 0);
    EXPECT_EQ(1, pFirst->GetLockMode());
    EXPECT_EQ(2u, storage.GetCount(wstrPath));
    // One entry, so one read/write lock and one smart file lock for both.
    const std::vector<CapturedTrace> puts = capture.StartingWith(L"%hs: %hs m_pLock='%p', m_pMemShared='%p'");
    ASSERT_EQ(2u, puts.size());
    EXPECT_EQ(L"ADD", puts[0].vecTexts[1]);
    EXPECT_EQ(L"INC", puts[1].vecTexts[1]);
    // With two readers inside, an exclusive Enter without a wait times out, and the count stays at
    // the readers' two.
    EXPECT_EQ(ZTSTD_ERR::Timeout, Catch([&] { pWriter->Enter(false, 0); }).nCode);
    EXPECT_EQ(2u, storage.GetCount(wstrPath));
    EXPECT_EQ(ZTSTD_ERR::AssertionFailed, Catch([&] { pFirst->Enter(true, 0); }).nCode);
    // The entry lasts until the second reader leaves; only then can the writer enter without
    // waiting.
    pFirst->Leave();
    pSecond->Leave();
    EXPECT_EQ(0u, storage.GetCount(wstrPath));
    EXPECT_EQ(-1, pFirst->GetLockMode());
    pWriter->Enter(false, 0);
    EXPECT_EQ(0, pWriter->GetLockMode());
    EXPECT_EQ(wstrPath, pWriter->GetFileName());
    pWriter->Leave();
    EXPECT_TRUE(io_test::Exists(wstrPath));
}

}  // namespace
