#include <winsock2.h>
#include <windows.h>

#include <atomic>

#include "std/par/gsoap/ztsoaphooks.h"
#include "std/trc/trace.h"
#include "stdsoap2.h"

namespace {

#ifndef WSA_FLAG_NO_HANDLE_INHERIT
constexpr DWORD WSA_FLAG_NO_HANDLE_INHERIT = 0x80;
#endif

// Read and cleared without a lock: a stale read only costs one failed try.
std::atomic<bool> g_bSupportInheritFlag{false};

void ClearInheritance(SOCKET s) {
    // A socket whose flag cannot be cleared still works; the runtime has no
    // way to take a failure here, so it is not reported.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

void ZTSOAP_SetSupportInheritFlag(bool bSupported) {
    const bool bOld = g_bSupportInheritFlag.exchange(bSupported, std::memory_order_relaxed);
    ZTSTDTRC::Trace(4, L"gsoap", L"%hs: old value %d new %d", "ZTSOAP_SetSupportInheritFlag", bOld ? 1 : 0,
                    bSupported ? 1 : 0);
}

bool ZTSOAP_GetSupportInheritFlag() {
    return g_bSupportInheritFlag.load(std::memory_order_relaxed);
}

SOCKET ZTSOAP_CreateSocket(int nFamily, int nType, int nProtocol) {
    if (ZTSOAP_GetSupportInheritFlag()) {
        const SOCKET s =
            WSASocketW(nFamily, nType, nProtocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        if (s != INVALID_SOCKET)
            return s;
        ZTSOAP_SetSupportInheritFlag(false);
    }
    const SOCKET s = WSASocketW(nFamily, nType, nProtocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET && !ZTSOAP_GetSupportInheritFlag())
        ClearInheritance(s);
    return s;
}

// Cleared whatever the switch says: a socket accepted on a listener made
// with the no-inheritance flag can still be inheritable.
SOCKET ZTSOAP_AcceptSocket(SOCKET sListener, struct sockaddr* pAddress, int* pnLength) {
    const SOCKET s = accept(sListener, pAddress, pnLength);
    if (s != INVALID_SOCKET)
        ClearInheritance(s);
    return s;
}
