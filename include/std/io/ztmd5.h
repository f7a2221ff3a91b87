// MD5 of texts, for naming files after paths.
#pragma once

#include <openssl/md5.h>

#include <string>

#include "std/base/ztnoncopyable.h"

namespace ZTSTD {
// A digest state, wiped when it goes out of scope.
class MD5State : NonCopyable {
public:
    MD5State();
    ~MD5State();

    MD5_CTX m_ctx;
};
}  // namespace ZTSTD

// Feeds the bytes of szText (nothing for an empty or null text).
void ZTSTD_MD5UpdateText(ZTSTD::MD5State& state, const char* szText);
// The digest as 32 upper-case hexadecimal characters, into and as wstrHex.
std::wstring& ZTSTD_MD5FinalHex(ZTSTD::MD5State& state, std::wstring& wstrHex);
