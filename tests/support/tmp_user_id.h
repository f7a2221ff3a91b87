// The per-user temporary folder name worked out by the test itself from the
// process token: MD5 over UTF-16LE "ztpardix/<suffix for names>/<SID hex>",
// "ztcv-" and the first 16 hex digits.
#pragma once

#include <windows.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "std/base/ztunique.h"

namespace testsupport {

inline std::wstring TokenUserSidHex() {
    ZTSTD::UniqueHandle hToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, hToken.Out()))
        return L"";
    DWORD cb = 0;
    GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cb);
    std::vector<BYTE> buffer(cb);
    if (!GetTokenInformation(hToken.Get(), TokenUser, buffer.data(), cb, &cb))
        return L"";
    const PSID pSid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* p = static_cast<const BYTE*>(pSid);
    std::wstring wstrHex;
    for (DWORD i = 0; i < GetLengthSid(pSid); ++i) {
        wchar_t sz[3];
        swprintf(sz, 3, L"%02X", p[i]);
        wstrHex += sz;
    }
    return wstrHex;
}

inline std::wstring ExpectedTmpUserId(const std::wstring& wstrSuffixForNames) {
    const std::wstring wstrSeed = L"ztpardix/" + wstrSuffixForNames + L"/" + TokenUserSidHex();
    unsigned char digest[EVP_MAX_MD_SIZE];
    if (!EVP_Digest(wstrSeed.data(), wstrSeed.size() * 2, digest, nullptr, EVP_md5(), nullptr))
        return L"";
    std::wstring wstrId = L"ztcv-";
    for (int i = 0; i < 8; ++i) {
        wchar_t sz[3];
        swprintf(sz, 3, L"%02X", digest[i]);
        wstrId += sz;
    }
    return wstrId;
}

}  // namespace testsupport
