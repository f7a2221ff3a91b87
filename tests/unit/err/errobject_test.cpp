/*
 * Tests the error object itself: its interfaces, the link to an inner error, the localisation
 * record, cloning, rethrowing and the refusal of circular chains. One object answers for several
 * interfaces that share a reference count, and each pointer handed out has to be released by
 * whoever receives it. Many checks therefore compare counts before and after a call. Errors are
 * linked through SetPrevError, which holds a reference to the inner error, so a chain stays alive
 * as long as its outermost error does.
 */
#include <gtest/gtest.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;

// The code also serves as the line number. The reference from ZTERR_CreateError passes to the
// returned pointer, so a new error has a count of 1.
ErrorPtr Make(int nCode, const wchar_t* szwText = L"text") {
    ZTERR::Error* p = nullptr;
    ZTERR_CreateError(&p, L"OBJ", nCode, "obj.cpp", nCode, szwText);
    return ErrorPtr(p);
}

// Release returns the count that is left, so adding a reference and dropping it again reads the
// count without changing it.
long CountOf(ZTSTD::ZTBase* p) {
    p->AddRef();
    return p->Release();
}

TEST(ErrorObject, QueryInterfaceNames) {
    ErrorPtr p = Make(1);
    ZTERR::Error2* p2 = p->GetError2();
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(p.Get(), p2->GetError());
    struct Row {
        const char* szName;
        void* pExpected;
    } rows[] = {
        {"ZTSTD::ZTBaseQI", p2},
        {"ZTERR::Error2", p2},
        {"ZTERR::Error", p.Get()},
        {"ZTERR::ErrorLocalization", nullptr},  // checked below
        {"ZTERR::ErrorLocalization2", nullptr},
        {"ZTERR::Unknown", nullptr},
    };
    void* pLoc = nullptr;
    ASSERT_TRUE(p2->QueryInterface("ZTERR::ErrorLocalization2", &pLoc));
    // The address of the localisation interface can only be learned from the object, so it is
    // filled in here. Both names must give this same pointer. The reference is returned at once,
    // since p keeps the object alive.
    rows[3].pExpected = rows[4].pExpected = pLoc;
    static_cast<ZTERR::ErrorLocalization2*>(pLoc)->Release();
    for (const Row& row : rows) {
        void* pOut = nullptr;
        EXPECT_EQ(row.pExpected != nullptr, p2->QueryInterface(row.szName, &pOut)) << row.szName;
        EXPECT_EQ(row.pExpected, pOut) << row.szName;
        if (pOut) {
            // A successful query adds one reference to the one held by p, whichever interface was
            // asked for. Releasing through p is enough because the count is shared.
            EXPECT_EQ(2, CountOf(p));
            p->Release();
        }
    }
    EXPECT_EQ(1, CountOf(p));
}

TEST(ErrorObject, InnerErrorSlots) {
    ErrorPtr outer = Make(1);
    ErrorPtr inner = Make(2);
    outer->GetError2()->SetPrevError(inner);
    EXPECT_EQ(2, CountOf(inner));

    ZTERR::Error* pGot = nullptr;
    outer->GetError2()->GetPrevError(&pGot);
    EXPECT_EQ(inner.Get(), pGot);
    // Three holders now: the variable inner, the slot in outer, and pGot.
    EXPECT_EQ(3, CountOf(inner));

    // The getter fills only a null target. Otherwise it would overwrite a pointer whose reference
    // nobody could release any more.
    ZTERR::Error* pBusy = outer.Get();  // a non-empty target stays as it is
    outer->GetError2()->GetPrevError(&pBusy);
    EXPECT_EQ(outer.Get(), pBusy);
    pGot->Release();

    ZTERR::Error2* pGot2 = nullptr;
    outer->GetError2()->GetPrevError2(&pGot2);
    EXPECT_EQ(inner->GetError2(), pGot2);
    pGot2->Release();

    // Setting null empties the slot and drops its reference, which takes the count of inner from 2
    // to 1.
    outer->GetError2()->SetPrevError2(nullptr);
    EXPECT_EQ(1, CountOf(inner));
    ZTERR::Error* pNone = nullptr;
    outer->GetError2()->GetPrevError(&pNone);
    EXPECT_EQ(nullptr, pNone);
}

TEST(ErrorObject, LocalisationRecords) {
    ErrorPtr p = Make(1);
    ZTERR::ErrorLocalization2* pLoc = nullptr;
    ASSERT_TRUE(p->GetError2()->QueryInterface("ZTERR::ErrorLocalization2", reinterpret_cast<void**>(&pLoc)));
    ZTSTD::CPointer<ZTERR::ErrorLocalization2> hold(pLoc);
    EXPECT_FALSE(pLoc->LocIsSet());
    EXPECT_EQ(0, pLoc->LocGetFormatId());
    EXPECT_STREQ(L"", pLoc->LocGetFormatString());
    EXPECT_STREQ(L"OBJ", pLoc->LocGetModule());
    EXPECT_FALSE(ZTERR_IsErrorLocalized(p));

    // The null in third place ends the list, so L"d" is not stored and parameter 3 reads as empty.
    ZTERR_SetErrorLoc(p, 3, L"ZTSTD", L"a", L"b", nullptr, L"d");
    EXPECT_TRUE(ZTERR_IsErrorLocalized(p));
    EXPECT_EQ(3, pLoc->LocGetFormatId());
    EXPECT_STREQ(L"Error %1 ('%2') accessing filesystem object '%3'", pLoc->LocGetFormatString());
    EXPECT_EQ(2, pLoc->LocGetParCount());  // the first null ends the list
    struct {
        int i;
        const wchar_t* szw;
    } pars[] = {{0, L""}, {1, L"a"}, {2, L"b"}, {3, L""}, {1024, L""}, {1025, L""}, {-1, L""}};
    for (const auto& row : pars)
        EXPECT_STREQ(row.szw, pLoc->LocGetPar(row.i)) << row.i;

    ZTERR::LocParams params;
    params.nId = 77;  // unknown id, default template
    params.szwArg1 = L"x";
    // Id 77 has no registered template, so the default text is used. As params names no module,
    // the record falls back to L"OBJ" from the error.
    pLoc->LocSetInfo2(params, L"default %1");
    EXPECT_EQ(77, pLoc->LocGetFormatId());
    EXPECT_STREQ(L"default %1", pLoc->LocGetFormatString());
    EXPECT_STREQ(L"OBJ", pLoc->LocGetModule());  // the error's own module

    ZTERR_SetErrorLoc(p, 0, L"ZTSTD");  // id 0 does nothing
    EXPECT_EQ(77, pLoc->LocGetFormatId());
    ZTERR_SetErrorLoc(nullptr, 3, L"ZTSTD");
    EXPECT_FALSE(ZTERR_IsErrorLocalized(nullptr));
}

TEST(ErrorObject, CloneCopiesTheWholeChain) {
    ErrorPtr outer = Make(1, L"outer");
    ErrorPtr inner = Make(2, L"inner");
    outer->SetErrorSubcode(9);
    outer->GetError2()->SetPrevError(inner);
    ZTERR_SetErrorLoc(outer, 6, L"ZTSTD", L"p1");
    ZTERR_SetErrorLoc(inner, 1, L"ZTSTD", L"q1", L"q2");

    ZTERR::Error2* pCopy2 = nullptr;
    ASSERT_TRUE(outer->GetError2()->Clone(&pCopy2));
    // The copy comes back with a single reference, which this pointer takes over; the check for a
    // count of 1 below relies on that.
    ErrorPtr copy(pCopy2->GetError());
    EXPECT_NE(outer.Get(), copy.Get());
    EXPECT_EQ(1, CountOf(copy));
    EXPECT_EQ(1, copy->GetId());
    EXPECT_EQ(9, copy->GetErrorSubcode());
    EXPECT_STREQ(L"outer", copy->GetMsg());
    EXPECT_STREQ("obj.cpp", copy->GetFileName());

    ZTERR::Error* pCopyInner = nullptr;
    copy->GetError2()->GetPrevError(&pCopyInner);
    ErrorPtr copyInner(pCopyInner);
    ASSERT_NE(nullptr, pCopyInner);
    // The inner error is a new object too, so the copy shares no link with the original and a
    // later change to one chain does not reach the other.
    EXPECT_NE(inner.Get(), pCopyInner);
    EXPECT_STREQ(L"inner", pCopyInner->GetMsg());

    ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
    ASSERT_TRUE(pCopyInner->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)));
    EXPECT_EQ(1, pLoc->LocGetFormatId());
    EXPECT_STREQ(L"q2", pLoc->LocGetPar(2));

    // A null target is allowed, and the call still reports success.
    EXPECT_TRUE(outer->GetError2()->Clone(nullptr));
}

TEST(ErrorObject, RethrowPassesTheSameObject) {
    ErrorPtr p = Make(5);
    // The throw hands one reference to the catcher, which releases it. The extra one taken here
    // lets p keep its own.
    p->AddRef();
    try {
        ZTERR_RethrowError(p);
    } catch (ZTERR::Error* pCaught) {
        EXPECT_EQ(p.Get(), pCaught);
        pCaught->Release();
    }
    EXPECT_NO_THROW(ZTERR_RethrowError(nullptr));
}

TEST(ErrorObject, PreMadeOutOfMemoryError) {
    ErrorPtr p(ZTERR_GetOutOfMemoryError());
    ASSERT_NE(nullptr, p.Get());
    EXPECT_EQ(1183, p->GetId());
    EXPECT_STREQ(L"ZTSTD", p->GetModule());
    EXPECT_STREQ(L"Out Of memory", p->GetMsg());
    EXPECT_STREQ("", p->GetFileName());
    EXPECT_EQ(0, p->GetLine());
    ErrorPtr again(ZTERR_GetOutOfMemoryError());
    // Both calls return one and the same object, so nothing has to be allocated when memory has
    // run out.
    EXPECT_EQ(p.Get(), again.Get());
}

TEST(ErrorObject, ShortcutRaises) {
    try {
        ZTSTD_ThrowInitInProgress("init.cpp", 3);
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_EQ(1195, pError->GetId());
        // The shortcut sets more than the code: subcode 1 and a localisation record with template
        // 9 come with it.
        EXPECT_EQ(1, pError->GetErrorSubcode());
        EXPECT_STREQ(L"Resource is unavailable", pError->GetMsg());
        ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
        ASSERT_TRUE(pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)));
        EXPECT_EQ(9, pLoc->LocGetFormatId());
        EXPECT_STREQ(L"ZTSTD", pLoc->LocGetModule());
    }
    try {
        ZTSTD_ThrowBadParameter("bp.cpp", 8, "ppFile");
    } catch (ZTERR::Error* pError) {
        ErrorPtr hold(pError);
        EXPECT_EQ(1187, pError->GetId());
        EXPECT_STREQ(L"Bad parameter \"ppFile\"", pError->GetMsg());
        EXPECT_EQ(8, pError->GetLine());
    }
}

}  // namespace

namespace {

// A link that would make an error its own inner error, directly or through
// its chain, is refused; the chain stays as it was.
TEST(ErrorObject, LinkClosingARingIsRefusedWith1187) {
    // The chain is a, then b, then c. Giving c the inner error a would close a ring, since walking
    // on from a leads through b back to c.
    ErrorPtr a = Make(1), b = Make(2), c = Make(3);
    a->GetError2()->SetPrevError(b);
    b->GetError2()->SetPrevError(c);
    struct Row {
        const char* szCase;
        ZTERR::Error* pOuter;
        ZTERR::Error* pInner;
        bool bThroughError2;
    };
    const Row rows[] = {
        {"itself", a, a, false},
        {"its outer error", b, a, false},
        {"the head of its chain", c, a, false},
        {"the same through the second interface", c, a, true},
        {"its outer error through the second interface", c, b, true},
    };
    for (const Row& row : rows) {
        int nCode = 0;
        // The message is copied out because pError releases the error at the end of the handler.
        std::wstring wstrMessage;
        try {
            if (row.bThroughError2)
                row.pOuter->GetError2()->SetPrevError2(row.pInner->GetError2());
            else
                row.pOuter->GetError2()->SetPrevError(row.pInner);
        } catch (ZTERR::Error* pCaught) {
            ErrorPtr pError(pCaught);
            nCode = pError->GetId();
            wstrMessage = pError->GetMsg();
        }
        EXPECT_EQ(1187, nCode) << row.szCase;
        // The refusal is a bad-parameter error, and its message names the parameter in quotes.
        EXPECT_NE(std::wstring::npos, wstrMessage.find(L"\"pError\"")) << row.szCase;
    }
    ZTERR::Error* pInnerOfC = nullptr;
    c->GetError2()->GetPrevError(&pInnerOfC);
    // c is the end of the chain and must still have no inner error after three refused attempts on
    // it.
    EXPECT_EQ(nullptr, pInnerOfC);
    EXPECT_EQ(1, CountOf(a));  // the refused links took no reference
    // A link that closes no ring is still taken: a skips b.
    a->GetError2()->SetPrevError(c);
    ZTERR::Error* pInnerOfA = nullptr;
    a->GetError2()->GetPrevError(&pInnerOfA);
    EXPECT_EQ(c.Get(), pInnerOfA);
    pInnerOfA->Release();
}

}  // namespace
