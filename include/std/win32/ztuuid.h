// New UUIDs and their text.
#pragma once

#include <windows.h>
#include <rpc.h>

#include <string>

namespace ZTSTD
{
    // Always returns a UUID: from the system, else from the crypto library's
    // random bytes; when neither can make one the process stops.
    void ZTSTD_UuidCreate(GUID* pUuid);

    typedef RPC_STATUS(RPC_ENTRY* UuidQuery)(UUID*);

    // The same through query (UuidCreate in the product).
    void CreateUuidWith(GUID* pUuid, UuidQuery query);
}

// A new UUID as 36 lower-case characters, 8-4-4-4-12, no braces.
std::wstring ZTSTD_UuidToString();
