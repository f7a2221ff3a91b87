// The crypto module: OpenSSL started with its random numbers drawn from the
// system's generator (a CryptoAPI provider), and the module's error traces.
#pragma once

#include <windows.h>
#include <wincrypt.h>

// Counted under the initialisation lock; the first initialisation starts
// the module, the last de-initialisation stops it. A failure to start is
// traced and stops the process.
void ZTCSPWD_Initialize();
void ZTCSPWD_Deinitialize();
long ZTCSPWD_GetUserCount();
// Whether the system provider is open (random numbers come from it).
bool ZTCSPWD_HasProvider();

// Empties OpenSSL's error queue into the trace, one line per entry.
void ZTCSPWD_TraceOpenSslErrors(int nLine);
// Traces the calling thread's last Win32 error.
void ZTCSPWD_TraceWinApiError(int nLine);

// The provider calls, replaceable so that tests can count draws and make the
// provider or a draw fail; null puts the system's calls back.
struct ZTCSPWD_ProviderCalls {
    BOOL(WINAPI* pAcquire)(HCRYPTPROV*, LPCWSTR, LPCWSTR, DWORD, DWORD);
    BOOL(WINAPI* pGenRandom)(HCRYPTPROV, DWORD, BYTE*);
};
void ZTCSPWD_SetProviderCalls(const ZTCSPWD_ProviderCalls* pCalls);
