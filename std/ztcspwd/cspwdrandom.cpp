/*
 * Puts a random method in front of OpenSSL's that draws from a Windows crypto provider. Its
 * operations look at call time whether a provider is open: if so, bytes come from Draw and seeds
 * are accepted unused, otherwise the call goes on to the method saved at installation. The
 * module's start opens the provider before installing the method, and its stop restores the old
 * method before releasing the provider, so OpenSSL has left these functions by then.
 */
#include "std/ztcspwd/cspwdrandom.h"

#include <atomic>

// The random method table is the interface OpenSSL offers for replacing its
// generator, deprecated or not.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/base/ztunique.h"
#include "std/err/errcatch.h"

namespace ZTCSPWD {

namespace {

struct ProviderTraits {
    using Type = HCRYPTPROV;
    static constexpr Type Invalid() { return 0; }
    static bool Close(Type h) { return CryptReleaseContext(h, 0) != FALSE; }
};

const ZTCSPWD_ProviderCalls kSystemCalls = {CryptAcquireContextW, CryptGenRandom};
std::atomic<const ZTCSPWD_ProviderCalls*> g_pCalls{nullptr};

// Set and cleared under the initialisation lock; read by draws under the
// framework's first global lock, which the release takes too.
ZTSTD::Unique<ProviderTraits> g_provider;
const RAND_METHOD* g_pSaved = nullptr;

int Draw(unsigned char* pBuffer, int nCount) {
    try {
        ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
        // The cast below would turn -1 into a request for 4294967295 bytes.
        if (nCount < 0)
            return 0;
        if (ProviderCalls().pGenRandom(g_provider.Get(), static_cast<DWORD>(nCount), pBuffer))
            return 1;
        ZTCSPWD_TraceWinApiError(__LINE__);
        return 0;
    }
    ZTERR_CATCH_TRACE(4, L"ZTCSPWD", "ZTCSPWD::Draw")
    return 0;
}

// Without a provider every operation is the saved method's (0 where it has none).
template <typename Slot, typename... Args>
int CallSaved(Slot RAND_METHOD::*pSlot, Args... args) {
    // Covers the operations that return int; cleanup returns nothing and has its own check.
    return g_pSaved && g_pSaved->*pSlot ? (g_pSaved->*pSlot)(args...) : 0;
}

int OwnSeed(const void* pBuffer, int nCount) {
    return HasProvider() ? 1 : CallSaved(&RAND_METHOD::seed, pBuffer, nCount);
}

int OwnBytes(unsigned char* pBuffer, int nCount) {
    return HasProvider() ? Draw(pBuffer, nCount) : CallSaved(&RAND_METHOD::bytes, pBuffer, nCount);
}

void OwnCleanup() {
    if (!HasProvider() && g_pSaved && g_pSaved->cleanup)
        g_pSaved->cleanup();
}

int OwnAdd(const void* pBuffer, int nCount, double dEntropy) {
    return HasProvider() ? 1 : CallSaved(&RAND_METHOD::add, pBuffer, nCount, dEntropy);
}

int OwnPseudoBytes(unsigned char* pBuffer, int nCount) {
    return HasProvider() ? Draw(pBuffer, nCount) : CallSaved(&RAND_METHOD::pseudorand, pBuffer, nCount);
}

int OwnStatus() {
    return HasProvider() ? 1 : CallSaved(&RAND_METHOD::status);
}

const RAND_METHOD kOwnMethod = {OwnSeed, OwnBytes, OwnCleanup, OwnAdd, OwnPseudoBytes, OwnStatus};

}  // namespace

const ZTCSPWD_ProviderCalls& ProviderCalls() {
    const ZTCSPWD_ProviderCalls* pCalls = g_pCalls.load();
    return pCalls ? *pCalls : kSystemCalls;
}

bool HasProvider() { return static_cast<bool>(g_provider); }

bool OpenProvider() {
    HCRYPTPROV hProvider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored keys, which random numbers do not need.
    if (!ProviderCalls().pAcquire(&hProvider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        ZTCSPWD_TraceWinApiError(__LINE__);
        return false;
    }
    g_provider.Reset(hProvider);
    return true;
}

void CloseProvider() {
    // Draw holds the same lock, so the handle cannot go away in the middle of a draw.
    ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
    if (!g_provider.Close())
        ZTCSPWD_TraceWinApiError(__LINE__);
}

void InstallRandMethod() {
    // Must run before the new table is set. Installing twice without a restore would save
    // kOwnMethod itself, and without a provider CallSaved would then call itself without end.
    g_pSaved = RAND_get_rand_method();
    if (!RAND_set_rand_method(&kOwnMethod))
        ZTCSPWD_TraceOpenSslErrors(__LINE__);
    const RAND_METHOD* pInstalled = RAND_get_rand_method();
    if (pInstalled && pInstalled->status)
        pInstalled->status();
}

void RestoreRandMethod() {
    if (!RAND_set_rand_method(g_pSaved))
        ZTCSPWD_TraceOpenSslErrors(__LINE__);
    // Cleared last, as the own method may still forward to it until OpenSSL has switched.
    g_pSaved = nullptr;
}

}  // namespace ZTCSPWD

void ZTCSPWD_SetProviderCalls(const ZTCSPWD_ProviderCalls* pCalls) { ZTCSPWD::g_pCalls.store(pCalls); }
