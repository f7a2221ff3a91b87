// Child for the lazy-module tests: uses Winsock the way its argument names
// and ends with 0 when it got through.
#include <winsock2.h>

#include <cstring>

#include "std/hstd/ztinit.h"
#include "std/network/ztlazy.h"

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    if (std::strcmp(szMode, "ensure-unregistered") == 0)
        ZTSTD_SockEnsureStarted();
    if (std::strcmp(szMode, "ensure-after-stop") == 0) {
        ZTSTD_Initialize();
        ZTSTD_Deinitialize();
        ZTSTD_SockEnsureStarted();
    }
    if (std::strcmp(szMode, "ensure-registered") == 0) {
        ZTSTD_Initialize();
        ZTSTD_SockEnsureStarted();
        // Left started on purpose: the holder goes with the process's globals.
    }
    return 0;
}
