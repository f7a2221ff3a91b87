/*
 * Tests the store that files counted objects under names, separately for each thread. Objects are
 * filed from the test's thread and from workers, and a global count of living Tracked objects
 * shows when the store has let go of them. The tests follow an object's life through removal,
 * explicit cleanup, the end of its thread and the stop of the framework, and check the errors and
 * trace lines on the way. The last part reads a request id from the store and shows it in the
 * lines of a time measure, with and without a store.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cwctype>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/child_run.h"
#include "std/base/cpointer.h"
#include "std/time/ztdbgtime.h"
#include "std/thrstore/threadobjects.h"
#include "std/thrstore/ztthreadstore.h"
#include "std/thrstore/zttlsreqinfo.h"
#include "support/error_check.h"
#include "support/framework_up.h"
#include "support/trace_capture.h"
#include "tests/driver/child_process.h"

namespace {

// A counted object that tells how many of its kind are alive.
std::atomic<int> g_nAlive{0};

// Counts itself in and out. The counter is atomic because objects are created and destroyed on
// several threads.
class Tracked : public ZTSTD::ZTBase {
public:
    Tracked() { ++g_nAlive; }
    ~Tracked() override { --g_nAlive; }
};

// The returned pointer holds the reference. When the result is passed straight to AddObject, the
// store is the only holder left after that statement, so g_nAlive falling to 0 shows that the
// store let go.
ZTSTD::CPointer<ZTSTD::ZTBase> NewTracked() {
    return ZTSTD::CPointer<ZTSTD::ZTBase>(new ZTSTD::RcClassImpl<Tracked>());
}

// Keeps its own copy of the id, so the pointer GetReqId returns stays good as long as the object
// lives.
class ReqInfo : public ZTTHRREQID::TlsReqInfo {
public:
    explicit ReqInfo(const char* szId) : m_strId(szId) {}
    const char* GetReqId() override { return m_strId.c_str(); }

private:
    std::string m_strId;
};

// Joins before returning, so the body may capture the caller's locals by reference, and whatever
// the store does at the thread's end is done when the caller goes on.
void RunOnThread(const std::function<void()>& body) {
    std::thread worker(body);
    worker.join();
}

// The parameter points to the caller's function object, not to a copy; it stays valid because
// RunOnSystemThread waits for the thread.
DWORD WINAPI RunBody(void* p) {
    (*static_cast<const std::function<void()>*>(p))();
    return 0;
}

// The same on a thread of the system's own call.
void RunOnSystemThread(const std::function<void()>& body) {
    HANDLE hThread = CreateThread(nullptr, 0, RunBody, const_cast<std::function<void()>*>(&body), 0, nullptr);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(nullptr, hThread);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
}

// Runs each test inside a started framework with the store at hand. The store can be fetched only
// after the base SetUp, and TearDown drops this reference first so that the fixture does not hold
// the store across the stop.
class ThreadStoreTest : public FrameworkUp {
protected:
    void SetUp() override {
        FrameworkUp::SetUp();
        m_pStore = ZTSTD_GetThreadStore();
        ASSERT_NE(nullptr, m_pStore.Get());
    }
    void TearDown() override {
        m_pStore.Release();
        FrameworkUp::TearDown();
    }
    ZTSTD::CPointer<ZTSTD::ThreadStore> m_pStore;
};

TEST_F(ThreadStoreTest, EachThreadSeesOnlyItsOwnObjects) {
    ZTSTD::CPointer<ZTSTD::ZTBase> pMain = NewTracked();
    m_pStore->AddObject(L"shared-name", pMain);
    // Only the address is kept, for the comparison at the end; it is not followed, since the
    // worker's object may be gone by then. pMain's object lives throughout, so the two addresses
    // cannot coincide by reuse.
    ZTSTD::ZTBase* pSeenByWorker = nullptr;
    bool bWorkerSawMain = true;
    RunOnThread([&] {
        bWorkerSawMain = m_pStore->IsObjectExist(L"shared-name");
        ZTSTD::CPointer<ZTSTD::ZTBase> pOwn = NewTracked();
        m_pStore->AddObject(L"shared-name", pOwn);
        ZTSTD::CPointer<ZTSTD::ZTBase> pGot;
        EXPECT_TRUE(m_pStore->GetObject(L"shared-name", &pGot));
        EXPECT_EQ(pOwn.Get(), pGot.Get());
        pSeenByWorker = pGot.Get();
    });
    EXPECT_FALSE(bWorkerSawMain);
    ZTSTD::CPointer<ZTSTD::ZTBase> pGot;
    EXPECT_TRUE(m_pStore->GetObject(L"shared-name", &pGot));
    EXPECT_EQ(pMain.Get(), pGot.Get());
    EXPECT_NE(pSeenByWorker, pGot.Get());
}

// The text searched for is 13 characters long, so the ten digits start at nAt + 13 and the closing
// \").\" at nAt + 23. Thread id 0x1A4 has to appear as 00000001A4. The value is compared with the
// current thread, so this must run on the thread that raised the error.
bool IsTenHexDigitsAfter0x(const std::wstring& wstrMessage) {
    const size_t nAt = wstrMessage.find(L"(thread id 0x");
    if (nAt == std::wstring::npos)
        return false;
    const std::wstring wstrDigits = wstrMessage.substr(nAt + 13, 10);
    // The length test comes first: ten digits prove that nAt + 23 is not past the end, where
    // substr would throw.
    if (wstrDigits.size() != 10 || wstrMessage.substr(nAt + 23, 2) != L").")
        return false;
    for (wchar_t c : wstrDigits)
        if (!iswxdigit(c))
            return false;
    return std::stoul(wstrDigits, nullptr, 16) == GetCurrentThreadId();
}

TEST_F(ThreadStoreTest, ThreadsWorkingAtOnceKeepTheirOwnObjects) {
    // Each thread's first use races the others into the store's map of threads.
    std::atomic<int> nMixedUp{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Seven names go round in all eight threads, so the same name is often in use on
                // several of them at once.
                const std::wstring wstrName = L"obj" + std::to_wstring(i % 7);
                ZTSTD::CPointer<ZTSTD::ZTBase> pOwn = NewTracked();
                m_pStore->AddObject(wstrName.c_str(), pOwn);
                ZTSTD::CPointer<ZTSTD::ZTBase> pGot;
                if (!m_pStore->FindObject(wstrName.c_str(), &pGot) || pGot.Get() != pOwn.Get())
                    ++nMixedUp;
                // Each name comes back seven turns later, and adding a name that is still filed
                // raises an error.
                m_pStore->RemoveObject(wstrName.c_str(), nullptr);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, nMixedUp.load());
    EXPECT_EQ(0, g_nAlive.load());
}

TEST_F(ThreadStoreTest, ErrorsOfTheOperationsTable) {
    ZTSTD::CPointer<ZTSTD::ZTBase> pFirst = NewTracked();
    m_pStore->AddObject(L"dup", pFirst);
    ZTSTD::CPointer<ZTSTD::ZTBase> pHeld;
    ZTSTD::CPointer<ZTSTD::ZTBase> pSecond = NewTracked();

    // One misuse, the code it must raise and a part of its message. For 1187 that part is the name
    // of the bad parameter; for 1222 and 1223 it runs up to the thread id, whose digits are
    // checked separately.
    struct Row {
        const char* szWhat;
        std::function<void()> call;
        int nCode;
        const wchar_t* szwInMessage;
    };
    const Row rows[] = {
        {"add of a filed name", [&] { m_pStore->AddObject(L"dup", pSecond); }, 1222,
         L"Thread param \"dup\" already exists in thread store for this thread (thread id 0x"},
        {"get of a missing name", [&] { ZTSTD::CPointer<ZTSTD::ZTBase> p; m_pStore->GetObject(L"missing", &p); },
         1223, L"Thread param \"missing\" does not exists in thread store for this thread (thread id 0x"},
        {"null name", [&] { m_pStore->IsObjectExist(nullptr); }, 1187, L"szwObjName"},
        {"empty name", [&] { m_pStore->AddObject(L"", pSecond); }, 1187, L"szwObjName"},
        {"null name on remove", [&] { m_pStore->RemoveObject(nullptr, nullptr); }, 1187, L"szwObjName"},
        {"null out-parameter", [&] { m_pStore->FindObject(L"dup", nullptr); }, 1187, L"ppObj"},
        {"full out-parameter", [&] {
             // The first call fills pHeld and succeeds; the second finds it full and raises the
             // error. pHeld therefore still holds the object after the loop.
             m_pStore->FindObject(L"dup", &pHeld);
             m_pStore->FindObject(L"dup", &pHeld);
         }, 1187, L"ppObj"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        const testsupport::RaisedError error = testsupport::CatchError(row.call);
        ASSERT_TRUE(error.bRaised);
        EXPECT_EQ(row.nCode, error.nCode);
        EXPECT_NE(std::wstring::npos, error.wstrMessage.find(row.szwInMessage)) << error.wstrMessage;
        if (row.nCode != 1187) {
            EXPECT_TRUE(IsTenHexDigitsAfter0x(error.wstrMessage)) << error.wstrMessage;
        }
    }
    // The first object stays filed; the refused one was not kept.
    ZTSTD::CPointer<ZTSTD::ZTBase> pGot;
    EXPECT_TRUE(m_pStore->GetObject(L"dup", &pGot));
    EXPECT_EQ(pFirst.Get(), pGot.Get());
    // Has to be emptied before the next call, which would otherwise raise 1187 for a full
    // out-parameter. With an empty one, FindObject answers false for a missing name, where
    // GetObject raises 1223.
    pHeld.Release();
    EXPECT_FALSE(m_pStore->FindObject(L"missing", &pHeld));
}

TEST_F(ThreadStoreTest, FindRemoveAndTheirTraces) {
    TraceCapture capture(5);
    ZTSTD::CPointer<ZTSTD::ZTBase> pObj = NewTracked();
    Tracked* pRaw = static_cast<Tracked*>(pObj.Get());
    m_pStore->AddObject(L"Name", pObj);
    ZTSTD::CPointer<ZTSTD::ZTBase> pFound;
    EXPECT_FALSE(m_pStore->FindObject(L"name", &pFound));  // case counts
    EXPECT_EQ(nullptr, pFound.Get());
    EXPECT_FALSE(m_pStore->IsObjectExist(L"Nam"));
    EXPECT_TRUE(m_pStore->IsObjectExist(L"Name"));

    // Handed over: the caller now holds the store's reference.
    ZTSTD::CPointer<ZTSTD::ZTBase> pTaken;
    m_pStore->RemoveObject(L"Name", &pTaken);
    EXPECT_EQ(pRaw, pTaken.Get());
    EXPECT_FALSE(m_pStore->IsObjectExist(L"Name"));
    pObj.Release();
    // pObj has let go, so the object now lives through pTaken alone.
    EXPECT_EQ(1, g_nAlive.load());
    pTaken.Release();
    EXPECT_EQ(0, g_nAlive.load());

    // Removing a name that was never filed raises nothing and still writes its deleted line, the
    // third one checked below.
    m_pStore->RemoveObject(L"never-filed", nullptr);

    std::vector<std::wstring> vecTexts;
    for (size_t i = 0; i < capture.m_vecLines.size(); ++i)
        if (capture.m_vecWriteLevels[i] == 5)
            vecTexts.push_back(TextAfterPrefix(capture.m_vecLines[i]));
    // One add and two removals; the finds and existence checks in between leave no line at level
    // 5.
    ASSERT_EQ(3u, vecTexts.size());
    EXPECT_EQ(0u, vecTexts[0].rfind(L"TLS 'Name' object ", 0)) << vecTexts[0];
    EXPECT_NE(std::wstring::npos, vecTexts[0].find(L" added"));
    EXPECT_EQ(L"TLS 'Name' object deleted", vecTexts[1]);
    EXPECT_EQ(L"TLS 'never-filed' object deleted", vecTexts[2]);
}

TEST_F(ThreadStoreTest, CleanupReportLeavesInternalNamesOut) {
    // The names filed on a thread, the number of lines announcing a cleaned object, and the total
    // reported. In the first row two objects are filed but only one is announced and counted,
    // because names starting with .ZTSTD_TS_ are internal.
    struct Row {
        std::vector<const wchar_t*> vecNames;
        size_t nCleanedLines;
        int nCount;  // 0: no count line
    };
    const Row rows[] = {
        {{L"user-object", L".ZTSTD_TS_internal"}, 1, 1},
        {{L".ZTSTD_TS_a", L".ZTSTD_TS_b"}, 0, 0},
        {{L"a", L"b", L"c"}, 3, 3},
        {{}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vecNames.size());
        // Each row gets a new thread, so it begins with nothing filed and its cleanup touches only
        // its own names.
        RunOnThread([&] {
            for (const wchar_t* szw : row.vecNames)
                m_pStore->AddObject(szw, NewTracked());
            // Opened after the filing, so that only the cleanup's lines are captured.
            TraceCapture capture(1);
            m_pStore->CleanupCurrentThread(true);
            EXPECT_EQ(row.nCleanedLines, capture.StartingWith(L"TLS cleanup: object %p ('%ls') will be cleaned").size());
            const std::vector<CapturedTrace> counts = capture.StartingWith(L"TLS cleanup: %d objects deleted");
            // With nothing to report, the count line is missing altogether; it does not say 0.
            ASSERT_EQ(row.nCount ? 1u : 0u, counts.size());
            if (row.nCount) {
                EXPECT_EQ(static_cast<unsigned long long>(row.nCount), counts[0].vecNumbers[0]);
            }
            for (const CapturedTrace& t : capture.StartingWith(L"TLS cleanup: object"))
                EXPECT_NE(0u, t.vecTexts[1].rfind(L".ZTSTD_TS_", 0)) << t.vecTexts[1];
            // Everything was let go, and the thread starts afresh.
            EXPECT_EQ(0, g_nAlive.load());
            EXPECT_FALSE(m_pStore->IsObjectExist(L"a"));
        });
    }
}

TEST_F(ThreadStoreTest, EndedThreadsObjectsAreReleasedAndAReusedIdSeesNone) {
    // Under Wine thread ids come round again after some hundreds of threads.
    std::set<DWORD> setIds;
    bool bReused = false;
    int nSawStale = 0;
    for (int i = 0; i < 3000 && !bReused; ++i) {
        DWORD dwId = 0;
        const std::function<void()> body = [&] {
            dwId = GetCurrentThreadId();
            // Asked before filing: an object left by an earlier thread with the same id would show
            // up here.
            if (m_pStore->IsObjectExist(L"per-thread"))
                ++nSawStale;
            m_pStore->AddObject(L"per-thread", NewTracked());
        };
        // Takes turns between std::thread and CreateThread, so that release at the thread's end is
        // checked for both ways of starting one.
        if (i % 2)
            RunOnSystemThread(body);
        else
            RunOnThread(body);
        EXPECT_EQ(0, g_nAlive.load()) << "thread " << i;
        // insert gives false in second when the id is already in the set, which ends the loop.
        bReused = !setIds.insert(dwId).second;
    }
    // Without a reused id the check for stale objects would have proved nothing, so that counts as
    // a failure.
    EXPECT_TRUE(bReused) << "no thread id came round again in 3000 threads";
    EXPECT_EQ(0, nSawStale);
}

TEST(ThreadStoreLife, ObjectsGoWithTheStoreAndThreadsEndingLaterFindNothing) {
    ZTSTD_Initialize();
    // Two events fix the order: hFiled holds the stop back until the object is filed, and hGo
    // keeps the worker alive until the stop is over.
    HANDLE hGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hFiled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        // The store pointer is a temporary that goes at the end of the statement, so the worker
        // holds no reference to the store while the framework stops.
        ZTSTD_GetThreadStore()->AddObject(L"late", NewTracked());
        SetEvent(hFiled);
        WaitForSingleObject(hGo, INFINITE);
    });
    WaitForSingleObject(hFiled, INFINITE);
    EXPECT_EQ(1, g_nAlive.load());
    ZTSTD_Deinitialize();
    EXPECT_EQ(0, g_nAlive.load());
    SetEvent(hGo);
    worker.join();  // its end finds no store and does nothing
    CloseHandle(hGo);
    CloseHandle(hFiled);
}

// Each step multiplies the hash so far by 5 and adds the next unit: \"a\" gives 97, and \"ab\"
// gives 97 * 5 + 98 = 583.
TEST(ThreadObjectNames, HashIsTimesFivePlusUnit) {
    EXPECT_EQ(0u, THRST::HashObjectName(L""));
    EXPECT_EQ(97u, THRST::HashObjectName(L"a"));
    EXPECT_EQ(97u * 5 + 98, THRST::HashObjectName(L"ab"));
    // Wraps modulo 2^32.
    std::wstring wstrLong(40, L'\xFFFF');
    // The expected value is built in 32 bits, which the eighth unit of 0xFFFF already exceeds. The
    // cast to uint16_t makes each unit count as 65535 whatever the sign of wchar_t.
    uint32_t h = 0;
    for (wchar_t c : wstrLong)
        h = h * 5 + static_cast<uint16_t>(c);
    EXPECT_EQ(h, THRST::HashObjectName(wstrLong.c_str()));
}

TEST_F(ThreadStoreTest, RequestIdOfTheThread) {
    EXPECT_STREQ("", ZTTHRREQID_GetTlsReqInfo());
    EXPECT_EQ(nullptr, ZTTHRREQID::GetTlsReqInfoNullable().Get());

    // An object of another kind under the reserved name has to read as no request info, not be
    // taken for one.
    m_pStore->AddObject(ZTTHRREQID::kReqInfoName, NewTracked());  // not request info
    EXPECT_EQ(nullptr, ZTTHRREQID::GetTlsReqInfoNullable().Get());
    EXPECT_STREQ("", ZTTHRREQID_GetTlsReqInfo());
    // The name has to be free again before the real info can be filed under it.
    m_pStore->RemoveObject(ZTTHRREQID::kReqInfoName, nullptr);

    ZTSTD::CPointer<ZTSTD::ZTBase> pInfo(new ZTSTD::RcClassImpl<ReqInfo>("req-42"));
    m_pStore->AddObject(ZTTHRREQID::kReqInfoName, pInfo);
    EXPECT_STREQ("req-42", ZTTHRREQID_GetTlsReqInfo());
    RunOnThread([] { EXPECT_STREQ("", ZTTHRREQID_GetTlsReqInfo()); });

    TraceCapture capture(1);
    {
        // The measure writes its first line when it is made and its second when this scope ends,
        // so both are captured before the checks.
        ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", "X", 1);
    }
    ASSERT_EQ(2u, capture.m_vecLines.size());
    EXPECT_EQ(L"Starting X req-42... ", TextAfterPrefix(capture.m_vecLines[0]));
    // Only the beginning is compared, because the time taken differs from run to run.
    EXPECT_EQ(0u, TextAfterPrefix(capture.m_vecLines[1]).rfind(L"...X req-42 took ", 0)) << capture.m_vecLines[1];
}

TEST(ThreadStoreLife, MeasuresOutsideTheStoresLifeWriteTheirLines) {
    for (int nRound = 0; nRound < 2; ++nRound) {  // before the first start, then after the stop
        TraceCapture capture(1);
        {
            ZTDBG::CDbgTimeMeasurer3 measure(L"MEAS", "Y", 1);
        }
        ASSERT_EQ(2u, capture.m_vecLines.size());
        // With no request id the text between the name and the dots is empty, but the space before
        // it stays.
        EXPECT_EQ(L"Starting Y ... ", TextAfterPrefix(capture.m_vecLines[0]));
        // The start and stop at the end of round 0 put the second measure after a store has come
        // and gone.
        if (nRound == 0) {
            ZTSTD_Initialize();
            ZTSTD_Deinitialize();
        }
    }
}

}  // namespace

namespace {

TEST(ThreadStoreLife, WithoutAStoreOnlyTheMeasureGoesOn) {
    // Each row runs the child program with that argument and compares its exit code, so a run that
    // ends in failure or does its work during process exit can be judged from outside.
    testsupport::ExpectExitCodes(L"thrstore_child.exe", {
        {L"nullable-without-store", 1},  // asking for the info itself needs the store
        {L"measure-at-exit", 0},         // a measure at exit gets the empty text
    });
}

}  // namespace
