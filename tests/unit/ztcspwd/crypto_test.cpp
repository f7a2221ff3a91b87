/*
 * Checks how the crypto module plugs a Windows crypto provider into OpenSSL's random generator,
 * reports errors as trace lines, registers password message templates and wipes shared buffers.
 * The fixture installs a table of provider calls whose draw function counts its calls and can fail
 * on demand, so a test can tell whether random bytes came from the provider or from OpenSSL's own
 * method. Bringing up the base library also brings up the crypto module, and the two share one
 * user count, so each test has to balance its initialize and deinitialize calls. The table must be
 * set before that start, because the provider is acquired during it.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <string>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/err.h>
#include <openssl/rand.h>

#include "std/err/errloc.h"
#include "std/hstd/ztinit.h"
#include "std/memory/ztmemchunk.h"
#include "std/ztcspwd/ztautoclearptr.h"
#include "std/ztcspwd/ztcspwd.h"
#include "support/framework_up.h"
#include "support/trace_capture.h"

namespace {

std::atomic<int> g_nDraws{0};
bool g_bFailDraws = false;

BOOL WINAPI CountingGenRandom(HCRYPTPROV hProvider, DWORD dwLength, BYTE* pBuffer) {
    // Counted before the failure check, so a refused draw counts too.
    ++g_nDraws;
    if (g_bFailDraws) {
        SetLastError(static_cast<DWORD>(NTE_FAIL));
        return FALSE;
    }
    return CryptGenRandom(hProvider, dwLength, pBuffer);
}

BOOL WINAPI RefusingAcquire(HCRYPTPROV*, LPCWSTR, LPCWSTR, DWORD, DWORD) {
    SetLastError(static_cast<DWORD>(NTE_PROV_TYPE_NOT_DEF));
    return FALSE;
}

const ZTCSPWD_ProviderCalls kCounting = {CryptAcquireContextW, CountingGenRandom};
// Keeps the counting draw function, so a draw attempted without a provider would still show up in
// g_nDraws.
const ZTCSPWD_ProviderCalls kNoProvider = {RefusingAcquire, CountingGenRandom};

class CryptoModule : public ::testing::Test {
protected:
    void SetUp() override {
        g_nDraws = 0;
        g_bFailDraws = false;
        ZTCSPWD_SetProviderCalls(&kCounting);
    }
    // Tests outside this fixture, such as AutoClearShared, would otherwise start with the counting
    // table still installed.
    void TearDown() override { ZTCSPWD_SetProviderCalls(nullptr); }
};

std::vector<CapturedTrace> WinApiLines(const TraceCapture& capture) {
    return capture.StartingWith(L"WinAPI error, file:%hs, line:%u; error code: %u, message: %hs");
}

TEST_F(CryptoModule, RandomBytesComeFromTheProviderWhileStarted) {
    // Taken before the start, as the reference for proving that the method is replaced and later
    // put back.
    const RAND_METHOD* pBefore = RAND_get_rand_method();
    ZTSTD_Initialize();
    EXPECT_EQ(1, ZTCSPWD_GetUserCount());
    EXPECT_TRUE(ZTCSPWD_HasProvider());
    EXPECT_NE(pBefore, RAND_get_rand_method());
    unsigned char buf[64] = {};
    ASSERT_EQ(1, RAND_bytes(buf, sizeof(buf)));
    EXPECT_EQ(1, g_nDraws.load());
    EXPECT_EQ(1, RAND_priv_bytes(buf, sizeof(buf)));
    EXPECT_EQ(2, g_nDraws.load());
    EXPECT_EQ(1, RAND_status());

    // A second user keeps it; the last one puts the earlier method back.
    ZTCSPWD_Initialize();
    // Drops the user count from 2 to 1, so the provider method stays and the next RAND_bytes is
    // draw 3.
    ZTSTD_Deinitialize();
    EXPECT_NE(pBefore, RAND_get_rand_method());
    EXPECT_EQ(1, RAND_bytes(buf, sizeof(buf)));
    EXPECT_EQ(3, g_nDraws.load());
    ZTCSPWD_Deinitialize();
    EXPECT_EQ(0, ZTCSPWD_GetUserCount());
    EXPECT_EQ(pBefore, RAND_get_rand_method());
    EXPECT_FALSE(ZTCSPWD_HasProvider());
    EXPECT_EQ(1, RAND_bytes(buf, sizeof(buf)));
    // Still 3: these bytes came from the restored method, not from the provider.
    EXPECT_EQ(3, g_nDraws.load());
}

TEST_F(CryptoModule, FailedDrawFailsTheOpenSslCallWithTheWinApiLine) {
    ZTSTD_Initialize();
    TraceCapture capture(4);
    g_bFailDraws = true;
    unsigned char buf[16] = {};
    EXPECT_NE(1, RAND_bytes(buf, sizeof(buf)));
    const std::vector<CapturedTrace> lines = WinApiLines(capture);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(4, lines[0].nLevel);
    EXPECT_EQ(L"ZTCSPWD", lines[0].wstrModule);
    EXPECT_NE(std::wstring::npos, lines[0].vecTexts[0].find(L"std/ztcspwd/"));
    EXPECT_EQ(static_cast<DWORD>(NTE_FAIL), static_cast<DWORD>(lines[0].vecNumbers[2]));
    g_bFailDraws = false;
    ZTSTD_Deinitialize();
}

TEST_F(CryptoModule, WithoutAProviderEveryOperationForwards) {
    ZTCSPWD_SetProviderCalls(&kNoProvider);
    // Must exist before ZTSTD_Initialize, since the failed acquire is traced during the start.
    TraceCapture capture(4);
    ZTSTD_Initialize();
    EXPECT_FALSE(ZTCSPWD_HasProvider());
    const std::vector<CapturedTrace> lines = WinApiLines(capture);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(static_cast<DWORD>(NTE_PROV_TYPE_NOT_DEF), static_cast<DWORD>(lines[0].vecNumbers[2]));

    unsigned char buf[32] = {};
    EXPECT_EQ(1, RAND_bytes(buf, sizeof(buf)));
    EXPECT_EQ(1, RAND_status());
    RAND_seed(buf, sizeof(buf));
    RAND_add(buf, sizeof(buf), 8.0);
    EXPECT_EQ(1, RAND_bytes(buf, sizeof(buf)));
    EXPECT_EQ(0, g_nDraws.load());
    ZTSTD_Deinitialize();
}

TEST_F(CryptoModule, EachQueuedOpenSslErrorIsOneLine) {
    ZTSTD_Initialize();
    // Errors left in this thread's queue by earlier calls would add lines and break the count.
    ERR_clear_error();
    for (int nQueued : {0, 2}) {
        SCOPED_TRACE(nQueued);
        std::vector<unsigned long> vecCodes;
        for (int i = 0; i < nQueued; ++i) {
            // Adding i gives each queued error a different code, so the comparison below also
            // proves that lines come out oldest first.
            ERR_raise(ERR_LIB_RAND, RAND_R_ERROR_INSTANTIATING_DRBG + i);
            vecCodes.push_back(ERR_peek_last_error());
        }
        TraceCapture capture(4);
        ZTCSPWD_TraceOpenSslErrors(1234);
        const std::vector<CapturedTrace> lines =
            capture.StartingWith(L"OpenSSL error, file:%hs, line:%u; error code: %u, message: %hs");
        ASSERT_EQ(vecCodes.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(4, lines[i].nLevel);
            EXPECT_EQ(L"ZTCSPWD", lines[i].wstrModule);
            EXPECT_EQ(1234u, lines[i].vecNumbers[1]);
            EXPECT_EQ(vecCodes[i], lines[i].vecNumbers[2]);
            char szText[256] = {};
            ERR_error_string_n(vecCodes[i], szText, sizeof(szText));
            EXPECT_EQ(std::wstring(szText, szText + strlen(szText)), lines[i].vecTexts[3]);
        }
        // Tracing also empties the queue, so the same errors are not reported twice.
        EXPECT_EQ(0u, ERR_peek_error());
    }
    ZTSTD_Deinitialize();
}

TEST_F(CryptoModule, PasswordTemplatesLiveWithTheModule) {
    std::wstring wstrText;
    ZTSTD_Initialize();
    EXPECT_TRUE(ZTERR_GetLocTemplate(L"ZTCSPWD", 1, wstrText, nullptr));
    EXPECT_EQ(L"The password cannot have less than 8 and more than 16 characters", wstrText);
    EXPECT_TRUE(ZTERR_GetLocTemplate(L"ZTCSPWD", 2, wstrText, nullptr));
    EXPECT_EQ(L"The password must contain characters at least from any 3 of following 4 groups:\n - A-Z\n - a-z\n"
              L" - 0-1\n - @#$%^&*-_!+=[]{}|\\:',.?/`~\"();",
              wstrText);
    ZTSTD_Deinitialize();
    ZTSTD_Initialize();  // the error module is up, the crypto module is not
    // Takes the count from 1 to 0, which removes the templates; the ZTCSPWD_Initialize below
    // restores it to 1 so that the final ZTSTD_Deinitialize balances.
    ZTCSPWD_Deinitialize();
    EXPECT_FALSE(ZTERR_GetLocTemplate(L"ZTCSPWD", 1, wstrText, nullptr));
    ZTCSPWD_Initialize();
    ZTSTD_Deinitialize();
}

TEST(AutoClearShared, TheLastOwnerWipesTheBuffer) {
    ZTSTD_Initialize();
    {
        // This separate reference keeps the memory alive after the last AutoClear owner is gone,
        // so the wiped bytes can still be read.
        ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk;
        ZTSTD_AllocMemoryChunk(8, &pChunk);
        // Seven letters and the terminating null fill the 8 bytes exactly.
        memcpy(pChunk->GetDataPtr(), "secret!", 8);
        ZTCSPWD::AutoClearShared pFirst = ZTCSPWD::AutoClearPtr(pChunk.Get());
        EXPECT_EQ(ZTCSPWD::AutoClear::Chunk, pFirst->GetKind());
        {
            ZTCSPWD::AutoClearShared pSecond = pFirst;
            // pSecond still owns the buffer here, so the text must survive; the wipe comes when
            // pSecond leaves its block.
            pFirst.reset();
            EXPECT_STREQ("secret!", static_cast<const char*>(pChunk->GetDataPtr()));
        }
        const std::string strWiped(8, '\0');
        // The explicit length compares all 8 bytes; a C string comparison would stop at the first
        // zero.
        EXPECT_EQ(strWiped, std::string(static_cast<const char*>(pChunk->GetDataPtr()), 8));
    }
    ZTSTD_Deinitialize();
}

}  // namespace
