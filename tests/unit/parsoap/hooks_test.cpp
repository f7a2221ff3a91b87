// The framework's hooks in the SOAP runtime: traced error codes, sockets
// that are never inheritable, the private heap and its retry.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/ztcrthooks.h"
#include "std/par/gsoap/ztsoaphooks.h"
#include "support/single_trace_call.h"
#include "support/soap_heap.h"
#include "support/trace_capture.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/soap_fixture.h"

namespace {

// The hooks are judged by what they leave behind: trace lines, the inherit flag of socket handles
// and the number of busy blocks on the private heap. The replaced global operator new counts into
// g_nGlobalNews for the whole program, and the parse test compares that count before and after. A
// TraceCapture has to exist before the call whose lines are wanted. The inherit switch outlives a
// single test, so SoapSockets turns it off again after each one.
std::atomic<long> g_nGlobalNews{0};

}  // namespace

// Counts what reaches the global operator new: the runtime must never.
void* operator new(size_t nSize) {
    ++g_nGlobalNews;
    // A request for 0 bytes asks for 1, because malloc(0) may return null and that would be thrown
    // as bad_alloc.
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so both forms of delete have to end in
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

// Compared as a whole with the traced format, so the spelling and the three line ends have to
// match the hook's text exactly.
constexpr wchar_t kErrorFormat[] = L"Soap error %d occured in %hs at %hs@%d.\n\n\n";
constexpr wchar_t kSwitchFormat[] = L"%hs: old value %d new %d";

using SoapHooks = ParUp;

TEST_F(SoapHooks, ErrorCodesAreStoredReturnedAndTracedAtTheirLevel) {
    struct Row {
        int nCode;
        int nLevel;  // 0: no line
    };
    // Code 0 writes no line, codes 4, 7 and 404 are expected at level 3, and the rest at level 5.
    const Row rows[] = {{0, 0}, {3, 5}, {4, 3}, {-1, 5}, {1000, 5}, {5, 5}, {6, 5}, {20, 5}, {7, 3}, {404, 3}};
    soaptest::Context context;
    ASSERT_NE(nullptr, context.Get());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nCode);
        // Level 7 lies above the highest level in the table, 5, so no expected line is filtered
        // out.
        TraceCapture capture(7);
        EXPECT_EQ(row.nCode, soap_set_error_traced(context.Get(), row.nCode, 4321, "some_function"));
        EXPECT_EQ(row.nCode, context.Get()->error);
        const auto lines = capture.StartingWith(L"Soap error");
        if (row.nLevel == 0) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(row.nLevel, lines[0].nLevel);
        EXPECT_EQ(L"gsoap", lines[0].wstrModule);
        EXPECT_EQ(kErrorFormat, lines[0].wstrFormat);
        // The numbers and texts are indexed by argument position in the format: 0 is the code, 1
        // the function, 2 the file and 3 the line. The cast to a signed type lets the row with -1
        // compare equal.
        EXPECT_EQ(row.nCode, static_cast<int32_t>(lines[0].vecNumbers[0]));
        EXPECT_EQ(L"some_function", lines[0].vecTexts[1]);
        EXPECT_EQ(L"stdsoap2.cpp", lines[0].vecTexts[2]);
        EXPECT_EQ(4321u, lines[0].vecNumbers[3]);
    }
}

TEST_F(SoapHooks, ALevelTheModuleDoesNotAdmitWritesNothing) {
    soaptest::Context context;
    // The table above puts code 4 at level 3, so a capture at 2 holds its line back. The code must
    // still be returned.
    TraceCapture capture(2);
    EXPECT_EQ(4, soap_set_error_traced(context.Get(), 4, 1, "f"));
    EXPECT_TRUE(capture.m_vecLines.empty());
}

TEST_F(SoapHooks, TheRuntimesOwnErrorsAreTracedWithItsFunctionAndLine) {
    TraceCapture capture(5);
    // The text ends with three elements open, so the parse has to fail.
    soaptest::Context context("<root><node><item>");
    EXPECT_EQ(nullptr, context.ParseRoot());
    EXPECT_NE(SOAP_OK, context.Get()->error);
    const auto lines = capture.StartingWith(L"Soap error");
    // Has to be an ASSERT: lines.back() below must not run on an empty vector.
    ASSERT_FALSE(lines.empty());
    for (const CapturedTrace& line : lines) {
        EXPECT_FALSE(line.vecTexts[1].empty());
        EXPECT_EQ(L"stdsoap2.cpp", line.vecTexts[2]);
        EXPECT_GT(line.vecNumbers[3], 0u);
    }
    // The last error set is the one the context keeps.
    EXPECT_EQ(context.Get()->error, static_cast<int32_t>(lines.back().vecNumbers[0]));
}

bool Inheritable(SOCKET s) {
    DWORD dwFlags = 0;
    // A failed query leaves dwFlags at 0, which would read as not inheritable, so the failure
    // itself is reported as well.
    EXPECT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(s), &dwFlags)) << GetLastError();
    return (dwFlags & HANDLE_FLAG_INHERIT) != 0;
}

class SoapSockets : public SoapHooks {
protected:
    void SetUp() override {
        SoapHooks::SetUp();
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    }
    // Undoes SetUp in reverse order: Winsock is released before the base fixture is torn down.
    void TearDown() override {
        ZTSOAP_SetSupportInheritFlag(false);
        WSACleanup();
        SoapHooks::TearDown();
    }

    // The runtime binds a listener on loopback, connects to it and accepts.
    void ExpectNoneInheritable() {
        soaptest::Context server;
        soaptest::Context client;
        // Port 0 lets the system pick a free port, which getsockname then reads back for the
        // client.
        const SOAP_SOCKET sListener = soap_bind(server.Get(), "127.0.0.1", 0, 4);
        ASSERT_TRUE(soap_valid_socket(sListener)) << server.Get()->errnum;
        sockaddr_in address = {};
        int nLength = sizeof(address);
        ASSERT_EQ(0, getsockname(sListener, reinterpret_cast<sockaddr*>(&address), &nLength));
        const int nPort = ntohs(address.sin_port);
        const std::string strEndpoint = "http://127.0.0.1:" + std::to_string(nPort);
        struct soap* pClient = client.Get();
        // The connection completes against the listener's backlog before soap_accept is called, so
        // one thread can play both sides.
        pClient->socket = pClient->fopen(pClient, strEndpoint.c_str(), "127.0.0.1", nPort);
        ASSERT_TRUE(soap_valid_socket(pClient->socket)) << pClient->errnum;
        const SOAP_SOCKET sAccepted = soap_accept(server.Get());
        ASSERT_TRUE(soap_valid_socket(sAccepted)) << server.Get()->errnum;
        EXPECT_FALSE(Inheritable(sListener)) << "bound";
        EXPECT_FALSE(Inheritable(pClient->socket)) << "connected";
        EXPECT_FALSE(Inheritable(sAccepted)) << "accepted";
    }
};

TEST_F(SoapSockets, APlainSocketIsInheritableSoTheCheckCanFail) {
    // WSA_FLAG_NO_HANDLE_INHERIT is left out on purpose, which gives a socket that Inheritable
    // must report as true.
    const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
    ASSERT_NE(INVALID_SOCKET, s);
    EXPECT_TRUE(Inheritable(s));
    closesocket(s);
}

TEST_F(SoapSockets, WithTheSwitchOffNoneIsInheritableAndNothingIsTraced) {
    ASSERT_FALSE(ZTSOAP_GetSupportInheritFlag());
    TraceCapture capture(7);
    ExpectNoneInheritable();
    EXPECT_TRUE(capture.StartingWith(kSwitchFormat).empty());
    EXPECT_FALSE(ZTSOAP_GetSupportInheritFlag());
}

TEST_F(SoapSockets, WithTheSwitchOnNoneIsInheritable) {
    ZTSOAP_SetSupportInheritFlag(true);
    ExpectNoneInheritable();
    // Still on: the sockets were made with the flag, not by the fallback.
    EXPECT_TRUE(ZTSOAP_GetSupportInheritFlag());
}

TEST_F(SoapSockets, ACreationThatFailsWithTheFlagTurnsTheSwitchOff) {
    ZTSOAP_SetSupportInheritFlag(true);
    TraceCapture capture(4);
    // 12345 is no address family, so creating the socket fails. The single trace line then shows
    // the switch going from 1 to 0.
    EXPECT_EQ(INVALID_SOCKET, ZTSOAP_CreateSocket(12345, SOCK_STREAM, 0));
    EXPECT_FALSE(ZTSOAP_GetSupportInheritFlag());
    ExpectSingleTraceCall(capture, kSwitchFormat, 4, L"gsoap", L"ZTSOAP_SetSupportInheritFlag", {1, 0});
}

TEST(SoapHeap, TheHeapPolicyNeedsAHeap) {
    EXPECT_FALSE(EnableHeapLfh(nullptr));
    ZTSTD::UniqueHeap hHeap(HeapCreate(0, 0, 0));
    ASSERT_TRUE(hHeap);
    EXPECT_TRUE(EnableHeapLfh(hHeap.Get()));
    EXPECT_NE(nullptr, ZTSOAP_GetHeap());
}

constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:param=\"urn:elsewhere\" xsi:type=\"param:params\"><node>"
    "<item><name>f</name><value><data xsi:type=\"xsd:float\">1.5</data></value></item>"
    "<item><name>d</name><value><data xsi:type=\"xsd:double\">2.25</data></value></item>"
    "<item><name>s</name><value><data xsi:type=\"xsd:wstring\">text &#x263A;</data></value></item>"
    "<item><name>n</name><value/></item>"
    "</node><checksum>0</checksum><binfmt></binfmt></root>";

// A failed ASSERT returns from this function only, so the calling test still runs its own checks
// afterwards.
void ExpectDocumentRead(param__params* pRoot) {
    ASSERT_NE(nullptr, pRoot);
    ASSERT_NE(nullptr, pRoot->node);
    ASSERT_EQ(4, pRoot->node->__sizeitem);
    const param__entry* pItems = pRoot->node->item;
    // The type is checked before the untyped data pointer is cast, here and for the two items
    // below. 1.5 and 2.25 are exact in binary, so plain equality holds.
    ASSERT_EQ(SOAP_TYPE_xsd__float, pItems[0].value->__type);
    EXPECT_EQ(1.5f, *static_cast<float*>(pItems[0].value->data));
    ASSERT_EQ(SOAP_TYPE_xsd__double, pItems[1].value->__type);
    EXPECT_EQ(2.25, *static_cast<double*>(pItems[1].value->data));
    ASSERT_EQ(SOAP_TYPE_xsd__wstring, pItems[2].value->__type);
    EXPECT_STREQ(L"text \x263A", static_cast<wchar_t*>(pItems[2].value->data));
    EXPECT_STREQ(L"n", pItems[3].name);
    EXPECT_EQ(nullptr, pItems[3].value->data);
}

TEST_F(SoapHooks, AParseTakesAllItsMemoryFromThePrivateHeapAndGivesItBack) {
    const size_t nBefore = soap_heap::BusyBlocks();
    std::string strDocument(kDocument);
    // Read after strDocument is built, so that string's own allocation is not counted. The text is
    // then moved into the context instead of being copied.
    const long nNewsBefore = g_nGlobalNews.load();
    {
        soaptest::Context context(std::move(strDocument));
        ExpectDocumentRead(context.ParseRoot());
        // Without this lower bound, a parse that never touched the private heap would pass the
        // balance check below.
        EXPECT_GT(soap_heap::BusyBlocks(), nBefore + 10);
    }
    // Checked after the block has closed, so the count covers the context's destruction as well as
    // the parse.
    EXPECT_EQ(nNewsBefore, g_nGlobalNews.load()) << "the runtime used the global operator new";
    EXPECT_EQ(nBefore, soap_heap::BusyBlocks());
}

TEST_F(SoapHooks, NumbersReadTheSameUnderALocaleWithADecimalComma) {
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string strOld = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "German_Germany.1252") && !std::setlocale(LC_ALL, "de-DE"))
        GTEST_SKIP() << "no German locale here";
    // With a decimal comma strtod reads "1,5" as 1.5. Otherwise it stops at the comma and gives 1,
    // and the test would have proved nothing.
    const bool bComma = std::strtod("1,5", nullptr) == 1.5;
    {
        soaptest::Context context(kDocument);
        ExpectDocumentRead(context.ParseRoot());
    }
    std::setlocale(LC_ALL, strOld.c_str());
    EXPECT_TRUE(bComma) << "the locale did not change the decimal point";
}

std::atomic<int> g_nHandlerCalls{0};
std::atomic<size_t> g_nHandlerSize{0};

// A nonzero return asks for another try: calls one and two return 1, the third returns 0 and ends
// the retries.
int __cdecl GivesUpOnTheThirdCall(size_t nSize) {
    g_nHandlerSize = nSize;
    return ++g_nHandlerCalls < 3 ? 1 : 0;
}

TEST(SoapHeap, AFailedAllocationRetriesUntilTheHandlerGivesUp) {
    bool bPresent = false;
    const ZTCRT::NewHandler pOld = ZTCRT::SetNewHandler(GivesUpOnTheThirdCall, &bPresent);
    if (!bPresent)
        GTEST_SKIP() << "the run time has no new-handler";
    const size_t nHuge = 0xFFFFF000u;
    void* p = ZTSOAP_Malloc(nHuge);
    // The old handler goes back before the checks, so nothing allocated from here on meets the
    // test's handler.
    ZTCRT::SetNewHandler(pOld);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(3, g_nHandlerCalls.load());
    EXPECT_EQ(nHuge, g_nHandlerSize.load());

    // An ordinary request must still succeed after the failed one.
    void* pSmall = ZTSOAP_Malloc(64);
    ASSERT_NE(nullptr, pSmall);
    EXPECT_NE(0u, HeapSize(ZTSOAP_GetHeap(), 0, pSmall));
    ZTSOAP_Free(pSmall);
}

}  // namespace
