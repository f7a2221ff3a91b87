/*
 * Checks interface lookup by name, reference counting and the pointer holders built on them.
 * TwoFaced offers two interfaces and is wrapped as Counted to get its count; CountOf reads that
 * count and g_nDestroyed tells when an object really went. Tests that look at g_nDestroyed set it
 * to zero first, since it is shared by all of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/err/error.h"

namespace {

class IFirst : public ZTSTD::ZTBaseQI {
public:
    virtual int First() = 0;
};

class ISecond : public ZTSTD::ZTBaseQI {
public:
    virtual int Second() = 0;
};

int g_nDestroyed = 0;

// Both interfaces derive from ZTBaseQI, so the object holds two such bases at different addresses,
// and a cast to ZTBaseQI has to go through one of the interfaces.
class TwoFaced : public IFirst, public ISecond {
public:
    ~TwoFaced() override { ++g_nDestroyed; }
    int First() override { return 1; }
    int Second() override { return 2; }
    bool QueryInterface(const char* szInterface, void** ppObject) override {
        // The result leaves as void*, which cannot be adjusted later, so each table entry is cast
        // to its interface here. The IFirst pointer passed ahead of the table answers for the base
        // name.
        return ZTSTD::QueryInterfaceTable(szInterface, ppObject, static_cast<IFirst*>(this),
                                          {{"Test::IFirst", static_cast<IFirst*>(this)},
                                           {"Test::ISecond", static_cast<ISecond*>(this)}});
    }
};

using Counted = ZTSTD::RcClassImpl<TwoFaced>;

// The count as the object sees it: AddRef then Release returns it.
long CountOf(ZTSTD::ZTBase* p) {
    p->AddRef();
    return p->Release();
}

TEST(QueryInterface, NonEmptyTargetRaisesBadParameterAndKeepsTarget) {
    ZTSTD::CPointer<IFirst> p(new Counted);
    // A made-up address that is only compared, not followed.
    void* pTarget = reinterpret_cast<void*>(0x1234);
    try {
        p->QueryInterface("Test::ISecond", &pTarget);
        FAIL() << "no error raised";
    } catch (ZTERR::Error* pError) {
        // Takes over the error's reference and releases it when the handler ends.
        ZTSTD::CPointer<ZTERR::Error> hold(pError);
        EXPECT_EQ(1187, pError->GetId());
        EXPECT_STREQ(L"ZTSTD", pError->GetModule());
        EXPECT_STREQ(L"Bad parameter \"ppObject\"", pError->GetMsg());
    }
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), pTarget);
    // The refused call must not leave a reference behind.
    EXPECT_EQ(1, CountOf(p));
}

TEST(QueryInterface, NullTargetRaisesBadParameter) {
    ZTSTD::CPointer<IFirst> p(new Counted);
    try {
        p->QueryInterface("Test::ISecond", nullptr);
        FAIL() << "no error raised";
    } catch (ZTERR::Error* pError) {
        ZTSTD::CPointer<ZTERR::Error> hold(pError);
        EXPECT_EQ(1187, pError->GetId());
    }
}

TEST(QueryInterface, NamesAreMatchedExactlyAndAdjustToTheInterface) {
    ZTSTD::CPointer<IFirst> p(new Counted);
    // Names that differ in case, carry a trailing blank, are unknown or empty must not be found.
    struct Row {
        const char* szName;
        bool bFound;
    } rows[] = {{"Test::ISecond", true}, {"Test::IFirst", true},   {"test::isecond", false},
                {"Test::ISecond ", false}, {"Test::IThird", false}, {"", false}};
    for (const Row& row : rows) {
        void* pOut = nullptr;
        EXPECT_EQ(row.bFound, p->QueryInterface(row.szName, &pOut)) << row.szName;
        if (row.bFound) {
            ASSERT_NE(nullptr, pOut);
            // A successful lookup adds one reference, which the caller has to release.
            EXPECT_EQ(2, CountOf(p)) << row.szName;
            static_cast<ZTSTD::ZTBaseQI*>(pOut)->Release();
        } else {
            EXPECT_EQ(nullptr, pOut) << row.szName;
            EXPECT_EQ(1, CountOf(p)) << row.szName;
        }
    }
    ISecond* pSecond = nullptr;
    ASSERT_TRUE(p->QueryInterface("Test::ISecond", reinterpret_cast<void**>(&pSecond)));
    EXPECT_EQ(2, pSecond->Second());
    // The expected address is worked out by going down to the whole object and up again to
    // ISecond.
    EXPECT_EQ(static_cast<ISecond*>(static_cast<Counted*>(p.Get())), pSecond);
    pSecond->Release();
}

TEST(QueryInterface, BaseNameGivesFirstInterfaceAndRaisesCount) {
    ZTSTD::CPointer<ISecond> p(static_cast<ISecond*>(new Counted));
    void* pOut = nullptr;
    ASSERT_TRUE(p->QueryInterface("ZTSTD::ZTBaseQI", &pOut));
    // Although the call starts from ISecond, the base name gives the ZTBaseQI inside IFirst, so an
    // object has one identity whichever interface is asked.
    EXPECT_EQ(static_cast<ZTSTD::ZTBaseQI*>(static_cast<IFirst*>(static_cast<Counted*>(p.Get()))), pOut);
    EXPECT_EQ(2, CountOf(p));
    static_cast<ZTSTD::ZTBaseQI*>(pOut)->Release();
    EXPECT_EQ(1, CountOf(p));
}

TEST(RefCount, StartsAtOneAndLastReleaseDestroys) {
    g_nDestroyed = 0;
    IFirst* p = new Counted;
    // AddRef and Release both return the new count; the object goes when that reaches 0.
    EXPECT_EQ(2, p->AddRef());
    EXPECT_EQ(1, p->Release());
    EXPECT_EQ(0, g_nDestroyed);
    EXPECT_EQ(0, p->Release());
    EXPECT_EQ(1, g_nDestroyed);
}

TEST(RefCount, StackObjectIsNeverDestroyedByRelease) {
    g_nDestroyed = 0;
    {
        // One AddRef and two Releases would take a heap object from 1 to 0 and destroy it; here
        // only the end of the block does.
        ZTSTD::StackRcClassImpl<TwoFaced> onStack;
        onStack.AddRef();
        onStack.Release();
        onStack.Release();
        EXPECT_EQ(0, g_nDestroyed);
    }
    EXPECT_EQ(1, g_nDestroyed);
}

TEST(CPointer, TakesOverCopiesAndReleases) {
    g_nDestroyed = 0;
    {
        ZTSTD::CPointer<IFirst> a(new Counted);
        EXPECT_EQ(1, CountOf(a));
        // Copying adds a reference, from 1 to 2; the assignment to c below makes it 3.
        ZTSTD::CPointer<IFirst> b(a);
        EXPECT_EQ(2, CountOf(a));
        ZTSTD::CPointer<IFirst> c(new Counted);
        c = a;  // the second object goes
        EXPECT_EQ(1, g_nDestroyed);
        EXPECT_EQ(3, CountOf(a));
        // Self-assignment must leave the count as it is.
        c = c;
        EXPECT_EQ(3, CountOf(a));
        b.Release();
        EXPECT_EQ(nullptr, b.Get());
        EXPECT_EQ(2, CountOf(a));
        // Detach hands c's reference to pRaw without changing the count, so pRaw must release it
        // by hand. That leaves a as the last owner, whose end destroys the first object.
        IFirst* pRaw = c.Detach();
        EXPECT_EQ(nullptr, c.Get());
        EXPECT_EQ(2, CountOf(a));
        pRaw->Release();
    }
    EXPECT_EQ(2, g_nDestroyed);
}

TEST(CPointer, CopyTo) {
    ZTSTD::CPointer<IFirst> a(new Counted);
    // A null target is reported by false and adds no reference.
    EXPECT_FALSE(a.CopyTo(nullptr));
    EXPECT_EQ(1, CountOf(a));
    IFirst* pOut = nullptr;
    EXPECT_TRUE(a.CopyTo(&pOut));
    EXPECT_EQ(a.Get(), pOut);
    EXPECT_EQ(2, CountOf(a));
    pOut->Release();

    ZTSTD::CPointer<IFirst> empty;
    // Starts non-null to show that an empty holder writes null. The old value is overwritten
    // without being released, so a's count stays 1.
    IFirst* pSentinel = a.Get();
    EXPECT_TRUE(empty.CopyTo(&pSentinel));
    EXPECT_EQ(nullptr, pSentinel);
    EXPECT_EQ(1, CountOf(a));
}

// Has no reference count; it reports its deletion through the caller's int, which must outlive it.
struct Plain {
    explicit Plain(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~Plain() { ++*m_pDeleted; }
    int* m_pDeleted;
};

TEST(CPointer, OwningHolderDeletesUncountedObject) {
    int nDeleted = 0;
    {
        ZTSTD::CPointer<Plain> p(new Plain(&nDeleted));
        // Reset deletes the first object at once. The second passes from p to moved and is deleted
        // once at the end of the block, which makes 2 and not 3.
        p.Reset();
        EXPECT_EQ(1, nDeleted);
        p.Attach(new Plain(&nDeleted));
        ZTSTD::CPointer<Plain> moved(std::move(p));
        EXPECT_EQ(1, nDeleted);
    }
    EXPECT_EQ(2, nDeleted);
    ZTSTD::CPointer<std::vector<int>> pVector(new std::vector<int>(3, 7));
    EXPECT_EQ(3u, pVector->size());
}

TEST(OwningPointers, AutoAdaptAndArray) {
    int nDeleted = 0;
    {
        // ZTAdapt wraps the owning pointer so that it can be an element of a vector.
        std::vector<ZTSTD::ZTAdapt<ZTSTD::CAutoPtr<Plain>>> v;
        v.emplace_back(ZTSTD::CAutoPtr<Plain>(new Plain(&nDeleted)));
        v.emplace_back(ZTSTD::CAutoPtr<Plain>(new Plain(&nDeleted)));
        v.reserve(100);  // moves the holders; nothing deleted twice
        EXPECT_EQ(0, nDeleted);
    }
    EXPECT_EQ(2, nDeleted);
    ZTSTD::CArrayPointer<int> array(static_cast<size_t>(4));
    // The last of the four elements; the array starts out zeroed.
    EXPECT_EQ(0, array[3]);
}

}  // namespace
