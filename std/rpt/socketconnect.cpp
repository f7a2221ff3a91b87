/*
 * Opens a TCP connection and writes a buffer to it without blocking past a deadline. Connect
 * resolves the name and hands the address list to ConnectFirst, which gives back a non-blocking
 * socket that SendAll can then write to. Both loops try the operation first and wait in select
 * only when it would block, using the time still left until one common deadline.
 */
#include "std/rpt/socketconnect.h"

#include <algorithm>
#include <climits>

#include "std/network/ztlazy.h"
#include "std/time/ztdbgtime.h"
#include "std/time/zttickcount.h"
#include "std/trc/trace.h"

namespace {

constexpr const wchar_t* kModule = L"ZTGSR";

// Milliseconds left until the deadline, 0 once it has passed.
DWORD MsLeft(ULONGLONG nDeadline) {
    const ULONGLONG nNow = ZTSTD_GetTickCount64();
    // The cast loses nothing: the deadlines lie at most one DWORD of milliseconds ahead of an
    // earlier tick count.
    return nNow >= nDeadline ? 0 : static_cast<DWORD>(nDeadline - nNow);
}

// Splits milliseconds into seconds and microseconds: 2500 gives 2 s and 500000 us.
timeval ToTimeval(DWORD dwMs) {
    timeval tv;
    tv.tv_sec = static_cast<long>(dwMs / 1000);
    tv.tv_usec = static_cast<long>((dwMs % 1000) * 1000);
    return tv;
}

// 1 when the socket became writable (or, with bConnect, failed to connect),
// 0 when the time ran out, SOCKET_ERROR on a failed select.
int WaitWritable(SOCKET s, DWORD dwMs, bool bConnect) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv = ToTimeval(dwMs);
    // Winsock reports a failed connect in the except set, not the write set, so without it a
    // refused connection would look like a timeout. The first argument is ignored on Windows. The
    // count of ready sockets is reduced to 1 below.
    const int nResult = select(0, nullptr, &writable, bConnect ? &failed : nullptr, &tv);
    return nResult > 0 ? 1 : nResult;
}

// WaitWritable returns 1 for a failed connect as well, so SO_ERROR decides: 0 means the connection
// stands.
bool ConnectedCleanly(SOCKET s) {
    int nError = 0;
    int nLength = sizeof(nError);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nLength) != 0)
        return false;
    return nError == 0;
}

struct AddressListTraits : ZTSTD::NullInvalid<addrinfo*> {
    static bool Close(addrinfo* p) {
        freeaddrinfo(p);
        return true;
    }
};

}  // namespace

ZTSTD::UniqueSocket ZTGSR::ConnectFirst(const addrinfo* pAddresses, DWORD dwBoundMs) {
    const ULONGLONG nDeadline = ZTSTD_GetTickCount64() + dwBoundMs;
    for (const addrinfo* p = pAddresses; p; p = p->ai_next) {
        const DWORD dwLeft = MsLeft(nDeadline);
        if (dwLeft == 0)
            break;
        ZTSTD::UniqueSocket sock(socket(p->ai_family, p->ai_socktype, p->ai_protocol));
        if (!sock)
            continue;
        // Must be set before connect, which would otherwise block for the system's own timeout and
        // ignore the deadline.
        u_long nNonBlocking = 1;
        if (ioctlsocket(sock.Get(), FIONBIO, &nNonBlocking) != 0)
            continue;
        if (connect(sock.Get(), p->ai_addr, static_cast<int>(p->ai_addrlen)) == 0)
            return sock;
        // WSAEWOULDBLOCK means the connect is under way; another code is a failure of this address
        // alone, so the next one is tried.
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            continue;
        const int nWait = WaitWritable(sock.Get(), dwLeft, true);
        if (nWait == 1 && ConnectedCleanly(sock.Get()))
            return sock;
        // A timeout ends the whole search, since the wait used up the time shared by all
        // addresses. A refused address or a failed select only moves on to the next.
        if (nWait == 0) {
            ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Connect() timed out after %lu ms",
                            static_cast<unsigned long>(dwBoundMs));
            break;
        }
    }
    return ZTSTD::UniqueSocket();
}

ZTSTD::UniqueSocket ZTGSR::Connect(const char* szAddress, const char* szPort, DWORD dwBoundMs) {
    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(kModule, "ZTGSR::SocketReporter::Connect", 4);
    ZTSTD_SockEnsureStarted();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // Owns the resolved list and frees it on return, after ConnectFirst has finished walking it.
    ZTSTD::Unique<AddressListTraits> addresses;
    const int nResult = getaddrinfo(szAddress, szPort, &hints, addresses.Out());
    if (nResult != 0) {
        ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Connect::getaddrinfo() failed with code: %lu",
                        static_cast<unsigned long>(nResult));
        return ZTSTD::UniqueSocket();
    }
    return ConnectFirst(addresses.Get(), dwBoundMs);
}

ZTGSR::SendResult ZTGSR::SendAll(SOCKET s, const char* pData, size_t nSize, DWORD dwBoundMs, int& nError,
                                 size_t& nSent) {
    const ULONGLONG nDeadline = ZTSTD_GetTickCount64() + dwBoundMs;
    nError = 0;
    nSent = 0;
    while (nSent < nSize) {
        // send takes an int length, so larger buffers go out in pieces of at most INT_MAX bytes.
        const int nChunk = static_cast<int>(std::min<size_t>(nSize - nSent, INT_MAX));
        const int nResult = send(s, pData + nSent, nChunk, 0);
        if (nResult > 0) {
            nSent += static_cast<size_t>(nResult);
            continue;
        }
        nError = WSAGetLastError();
        if (nResult == 0 || nError != WSAEWOULDBLOCK)
            return SendResult::Failed;
        const DWORD dwLeft = MsLeft(nDeadline);
        if (dwLeft == 0)
            return SendResult::TimedOut;
        // Once the socket is writable the loop sends again from nSent, so bytes already accepted
        // are not repeated.
        const int nWait = WaitWritable(s, dwLeft, false);
        if (nWait == 0)
            return SendResult::TimedOut;
        if (nWait < 0) {
            nError = WSAGetLastError();
            return SendResult::Failed;
        }
    }
    // Clears the WSAEWOULDBLOCK that an earlier wait may have left. An empty buffer also ends
    // here, as Sent, without a call to send.
    nError = 0;
    return SendResult::Sent;
}
