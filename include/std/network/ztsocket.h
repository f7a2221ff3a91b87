// The owner of a Winsock socket, in the framework's handle family.
#pragma once

#include <winsock2.h>

#include "std/base/ztunique.h"

namespace ZTSTD {

struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() { return INVALID_SOCKET; }
    static bool Close(SOCKET s) { return closesocket(s) == 0; }
};
using UniqueSocket = Unique<SocketTraits>;

}  // namespace ZTSTD
