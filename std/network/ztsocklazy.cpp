/*
 * Starts Winsock on demand and stops it with its last user, by way of a LazyModule. A user calls
 * ZTSTD_SockInitialize to be counted, ZTSTD_SockEnsureStarted before it needs sockets, and
 * ZTSTD_SockDeinitialize once at the end. Counting alone starts nothing, and asking for the start
 * while no user is counted stops the process.
 */
#include <winsock2.h>

#include "std/base/fatal.h"
#include "std/base/ztnoncopyable.h"
#include "std/network/ztlazy.h"
#include "std/network/ztlazymodule.h"
#include "std/trc/trace.h"

// Winsock's life: started by construction, stopped by destruction.
class ZTCV_LazyInit_ZTSOCK : ZTSTD::NonCopyable {
public:
    ZTCV_LazyInit_ZTSOCK() {
        static const char* const kName = "ZTCV_LazyInit_ZTSOCK::ZTCV_LazyInit_ZTSOCK";
        WSADATA data = {};
        int nResult = WSAStartup(MAKEWORD(2, 2), &data);
        // Kept apart because the second attempt overwrites nResult; other errors are not retried
        // with 2.0.
        const bool b22Refused = nResult == WSAVERNOTSUPPORTED;
        if (b22Refused)
            nResult = WSAStartup(MAKEWORD(2, 0), &data);
        if (nResult != 0) {
            ZTSTDTRC::Trace(1, L"ZTSOCK", L"%hs: WsaStartup() failed, 0x%X. Couldn't initialize winsock", kName,
                            static_cast<unsigned>(nResult));
            ZTSTD_FatalStopFlushTrace();
        }
        if (b22Refused)
            ZTSTDTRC::Trace(1, L"ZTSOCK", L"%hs: Winsock 2.2 not supported", kName);
        // The versions are traced as packed words, so 2.2 appears as 514 (0x0202).
        ZTSTDTRC::Trace(3, L"ZTSOCK", L"%hs: Winsock %d,%d,'%hs','%hs',%d,%d", kName, static_cast<int>(data.wVersion),
                        static_cast<int>(data.wHighVersion), data.szDescription, data.szSystemStatus,
                        static_cast<int>(data.iMaxSockets), static_cast<int>(data.iMaxUdpDg));
    }
    // A failed WSAStartup needs no clean-up, so this one call matches the attempt that succeeded.
    ~ZTCV_LazyInit_ZTSOCK() { WSACleanup(); }
};

namespace {
ZTSTD::LazyModule<ZTCV_LazyInit_ZTSOCK> g_sockModule("ZTSOCK", L"ZTSOCK");
}  // namespace

void ZTSTD_SockInitialize() { ZTSTD_LAZY_INITIALIZE(g_sockModule); }
void ZTSTD_SockEnsureStarted() { g_sockModule.EnsureStarted(); }
void ZTSTD_SockDeinitialize() { g_sockModule.Deinitialize(); }
long ZTSTD_GetSockUserCount() { return g_sockModule.GetCount(); }
bool ZTSTD_IsSockStarted() { return g_sockModule.IsStarted(); }
