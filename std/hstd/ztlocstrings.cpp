#define OPENSSL_SUPPRESS_DEPRECATED
#include "std/hstd/ztlocstrings.h"

#include <windows.h>

#include <map>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/ztsharedslot.h"
#include "std/err/errloc.h"
#include "std/io/ztmd5.h"
#include "std/trc/trace.h"

namespace {

// The strings lock; the pointer itself changes only at start and stop, under
// its own guard, so a translation never meets a half-gone lock.
SRWLOCK g_lockGuard = SRWLOCK_INIT;
ZTSTD::CriticalSection* g_pStringsLock = nullptr;

std::map<std::string, std::wstring>& Table() {
    static std::map<std::string, std::wstring> table;
    return table;
}

ZTSTD::CPointer<ZTSTD::CriticalSection> StringsLock() {
    return ZTSTD::TakeShared(g_lockGuard, g_pStringsLock);
}

ZTSTD::CPointer<ZTSTD::CriticalSection> StringsLockOrStop() {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = StringsLock();
    if (!pLock)
        ZTSTD_FatalStopFlushTrace();
    return pLock;
}

// Without the lock (before the start has made it, after the stop has taken
// it) the text stays as written: errors take their templates there too, and a
// stop would replace the answer the process was about to give.
void Translate(const wchar_t* szwText, std::wstring& wstrResult) {
    const wchar_t* szwSafe = szwText ? szwText : L"";
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = StringsLock();
    if (!pLock) {
        wstrResult = szwSafe;
        return;
    }
    const std::string strKey = ZTSTD::LocalizationKey(szwSafe);
    {
        ZTSTD::AutoCriticalSection guard(pLock);
        const auto it = Table().find(strKey);
        wstrResult = it != Table().end() ? it->second : std::wstring(szwSafe);
    }
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: '%ls'->'%hs'->'%ls'", "ZTSTD::LocalizeString", szwSafe, strKey.c_str(),
                    wstrResult.c_str());
}

}  // namespace

std::string ZTSTD::LocalizationKey(const wchar_t* szwText) {
    const wchar_t* szwSafe = szwText ? szwText : L"";
    MD5State state;
    MD5_Update(&state.m_ctx, szwSafe, std::wcslen(szwSafe) * sizeof(wchar_t));
    unsigned char digest[MD5_DIGEST_LENGTH] = {};
    MD5_Final(digest, &state.m_ctx);
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    std::string strKey = "L_";
    // The digest as one 128-bit little-endian number, six bits per character.
    for (int i = 0; i < 22; ++i) {
        unsigned nSymbol = 0;
        for (int b = 0; b < 6; ++b) {
            const int nBit = 6 * i + b;
            if (nBit < 128)
                nSymbol |= ((digest[nBit / 8] >> (nBit % 8)) & 1u) << b;
        }
        const char c = kAlphabet[nSymbol];
        if (c == '/')
            strKey += '_';
        else if (c == '+')
            strKey += "__";
        else
            strKey += c;
    }
    return strKey;
}

void ZTSTD_CreateStringsLock() {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_CreateCriticalSection(&pLock);
    AcquireSRWLockExclusive(&g_lockGuard);
    ZTSTD::CriticalSection* pOld = g_pStringsLock;
    g_pStringsLock = pLock.Detach();
    ReleaseSRWLockExclusive(&g_lockGuard);
    if (pOld)
        pOld->Release();
    ZTSTD_SetTranslator(Translate);
}

void ZTSTD_DestroyStringsLock() {
    ZTSTD_SetTranslator(nullptr);
    if (const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = StringsLock()) {
        ZTSTD::AutoCriticalSection guard(pLock);
        Table().clear();
    }
    AcquireSRWLockExclusive(&g_lockGuard);
    ZTSTD::CriticalSection* pOld = g_pStringsLock;
    g_pStringsLock = nullptr;
    ReleaseSRWLockExclusive(&g_lockGuard);
    if (pOld)
        pOld->Release();
}

bool ZTSTD_HasStringsLock() { return StringsLock() != nullptr; }

void ZTSTD_StoreLocalizedString(const std::string& strKey, const std::wstring& wstrText) {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = StringsLockOrStop();
    ZTSTD::AutoCriticalSection guard(pLock);
    Table()[strKey] = wstrText;
}

void ZTSTD_EmptyLocalizedStrings() {
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = StringsLockOrStop();
    ZTSTD::AutoCriticalSection guard(pLock);
    Table().clear();
}
