#include "std/ztcspwd/ztcspwd.h"

#include <openssl/ssl.h>

#include <cstdint>
#include <iterator>

#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/ztcspwd/cspwdrandom.h"

namespace {

// Error strings of libssl and libcrypto, every cipher and digest.
constexpr uint64_t kOpenSslInitOptions = 0x0020000E;

const ZTERR::ErrorTableEntry kTemplates[] = {
    {1, L"The password cannot have less than 8 and more than 16 characters"},
    {2, L"The password must contain characters at least from any 3 of following 4 groups:\n"
        L" - A-Z\n"
        L" - a-z\n"
        L" - 0-1\n"
        L" - @#$%^&*-_!+=[]{}|\\:',.?/`~\"();"},
};

// Changed only under the initialisation lock.
volatile LONG g_nUsers = 0;

void Start() {
    ZTERR_RegisterModuleLocTemplates(L"ZTCSPWD", kTemplates, static_cast<int>(std::size(kTemplates)));
    if (!OPENSSL_init_ssl(kOpenSslInitOptions, nullptr))
        ZTCSPWD_TraceOpenSslErrors(__LINE__);
    // Without the provider OpenSSL keeps drawing from its own generator.
    ZTCSPWD::OpenProvider();
    ZTCSPWD::InstallRandMethod();
}

void Stop() {
    ZTCSPWD::RestoreRandMethod();
    ZTCSPWD::CloseProvider();
    ZTERR_UnregisterModuleLocTemplates(L"ZTCSPWD");
}

}  // namespace

void ZTCSPWD_Initialize() {
    ZTSTD::AutoCriticalSection acs(ZTSTD::InitLock());
    if (InterlockedIncrement(&g_nUsers) != 1)
        return;
    try {
        Start();
        return;
    }
    ZTERR_CATCH_TRACE(1, L"ZTCSPWD", "ZTCSPWD_Initialize")
    // A process whose random numbers may not come from where they should
    // must not go on.
    ZTSTD_FatalStopFlushTrace();
}

void ZTCSPWD_Deinitialize() {
    ZTSTD::AutoCriticalSection acs(ZTSTD::InitLock());
    if (g_nUsers <= 0 || InterlockedDecrement(&g_nUsers) != 0)
        return;
    Stop();
}

long ZTCSPWD_GetUserCount() { return InterlockedCompareExchange(&g_nUsers, 0, 0); }

bool ZTCSPWD_HasProvider() { return ZTCSPWD::HasProvider(); }
