// The socket reporter's connection: one TCP connection per report, opened and
// written within time bounds, so that a collector that stalls costs a report
// a few seconds at most and a shut-down waiting for running reports never
// hangs on it.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>

#include "std/network/ztsocket.h"

namespace ZTGSR {

constexpr DWORD kConnectBoundMs = 2000;  // for all addresses of one report together
constexpr DWORD kSendBoundMs = 3000;     // for the whole line

// Resolves the address and port (any family, stream, TCP) and connects to
// the first address that accepts within the bound, under a time measure.
// Empty when none does. Starts Winsock when it is not yet.
ZTSTD::UniqueSocket Connect(const char* szAddress, const char* szPort, DWORD dwBoundMs = kConnectBoundMs);

// The addresses in order, all within one bound; a socket whose connection
// fails is closed before the next address is tried. The socket it gives is
// non-blocking.
ZTSTD::UniqueSocket ConnectFirst(const addrinfo* pAddresses, DWORD dwBoundMs);

enum class SendResult { Sent, Failed, TimedOut };

// Sends the whole buffer over a non-blocking socket, continuing partial
// sends, until it is out or the bound has run out. nError: the Winsock code
// of a failure; nSent: the bytes that went out.
SendResult SendAll(SOCKET s, const char* pData, size_t nSize, DWORD dwBoundMs, int& nError, size_t& nSent);

}  // namespace ZTGSR
