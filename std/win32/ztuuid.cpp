/*
 * Makes new GUIDs and their text form. The given query is asked first; when it reports neither
 * success nor a local-only UUID, OpenSSL's current random method fills the GUID instead. An error
 * on the way is traced and ends in the fatal stop, not in a return code. The text form builds on
 * this and throws when the conversion fails.
 */
#include "std/win32/ztuuid.h"

#include <rpc.h>

#include <cstring>

// The random method is the one the crypto module installs, so the method
// interface itself is wanted here, deprecated or not.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/ztunique.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/ztcspwd/ztcspwd.h"

namespace
{
    struct RpcTextTraits : ZTSTD::NullInvalid<RPC_CSTR>
    {
        static bool Close(RPC_CSTR p) { return RpcStringFreeA(&p) == RPC_S_OK; }
    };

    void FillFromCryptoLibrary(GUID* pUuid)
    {
        // Asked anew on each call, so the method in force at that moment is used.
        const RAND_METHOD* pMethod = RAND_get_rand_method();
        if (!pMethod || !pMethod->bytes
            || pMethod->bytes(reinterpret_cast<unsigned char*>(pUuid), static_cast<int>(sizeof(GUID))) != 1)
        {
            ZTCSPWD_TraceOpenSslErrors(__LINE__);
            ZTSTD_THROW_WIN32_UNMAPPED(0xE0000006);
        }
    }
}

void ZTSTD::ZTSTD_UuidCreate(GUID* pUuid)
{
    CreateUuidWith(pUuid, &UuidCreate);
}

void ZTSTD::CreateUuidWith(GUID* pUuid, UuidQuery query)
{
    ZTSTD_CHECK_PARAM(pUuid);
    ZTSTD_CHECK_PARAM(query);
    try
    {
        std::memset(pUuid, 0, sizeof(GUID));
        const RPC_STATUS status = query(pUuid);
        // A local-only UUID is accepted as it is; other failures have all 16 bytes drawn at
        // random.
        if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY)
            FillFromCryptoLibrary(pUuid);
        return;
    }
    ZTSTD_CATCH_TRACE_TWICE(4, L"ZTSTD", "ZTSTD::ZTSTD_UuidCreate")
    // Callers rely on a UUID that is really new; without one they cannot go on.
    ZTSTD_FatalStopFlushTrace();
}

std::wstring ZTSTD_UuidToString()
{
    GUID uuid;
    ZTSTD::ZTSTD_UuidCreate(&uuid);
    RPC_CSTR pText = nullptr;
    const RPC_STATUS status = UuidToStringA(&uuid, &pText);
    if (status != RPC_S_OK)
        ZTSTD_THROW_WIN32_UNMAPPED(static_cast<DWORD>(status));
    // Owns the RPC string before the conversion, so a throw there still frees it.
    const ZTSTD::Unique<RpcTextTraits> pOwner(pText);
    const ZTSTD_WideFromAnsi wide(reinterpret_cast<const char*>(pText));
    return std::wstring(wide.Get());
}
