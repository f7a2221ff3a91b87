/*
 * Feeds text into an OpenSSL MD5 context, returns the digest as hexadecimal text and wipes both
 * from memory; the macro must precede the OpenSSL headers to silence their deprecation marks.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "std/io/ztmd5.h"

#include <openssl/crypto.h>

#include <cstring>

#include "std/conv/zttextops.h"

ZTSTD::MD5State::MD5State() { MD5_Init(&m_ctx); }

ZTSTD::MD5State::~MD5State() { OPENSSL_cleanse(&m_ctx, sizeof(m_ctx)); }

void ZTSTD_MD5UpdateText(ZTSTD::MD5State& state, const char* szText) {
    // Null and empty text leave the digest unchanged.
    if (szText && *szText)
        MD5_Update(&state.m_ctx, szText, std::strlen(szText));
}

std::wstring& ZTSTD_MD5FinalHex(ZTSTD::MD5State& state, std::wstring& wstrHex) {
    unsigned char digest[MD5_DIGEST_LENGTH] = {};
    MD5_Final(digest, &state.m_ctx);
    const std::string strHex = ZTSTD_Bin2HexA(digest);
    wstrHex.assign(strHex.begin(), strHex.end());
    OPENSSL_cleanse(digest, sizeof(digest));
    return wstrHex;
}
