// Whether Winsock is usable: a socket can be made (and is closed again).
// While Winsock is not started a socket call says WSANOTINITIALISED (10093).
#pragma once

#include <winsock2.h>

namespace testsupport {

inline int SocketError() {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return WSAGetLastError();
    closesocket(s);
    return 0;
}

}  // namespace testsupport
