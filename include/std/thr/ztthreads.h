// The threads module: a default security descriptor for threads the framework
// creates, built from the process's own token so that such threads do not take
// the security of an impersonation token.
#pragma once

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/memory/ztmemchunk.h"

// Builds the descriptor (owner none, the token's default DACL and primary
// group). Never raises: a failure is traced and threads keep the system's
// defaults. Called by the framework start-up.
void ZTSTD_InitializeThreads();
// Releases the descriptor and the token data it points into.
void ZTSTD_DeinitializeThreads();

// The descriptor while it is built, else null.
PSECURITY_DESCRIPTOR ZTSTD_GetDefaultThreadSecurityDescriptor();
bool ZTSTD_IsThreadsInitialized();

// The token information of that class in a new chunk; raises the Win32
// error unmapped ("ZTSTD" 1181).
ZTSTD::CPointer<ZTSTD::MemoryChunk> ZTSTD_GetTokenInformation(HANDLE hToken,
                                                             TOKEN_INFORMATION_CLASS TokenInformationClass);

// The counted module pair of the framework start and stop (under the
// initialisation lock; only the count changes).
void ZTSTD_ThreadsModuleInit();
void ZTSTD_ThreadsModuleDeinit();
long ZTSTD_GetThreadsModuleCount();

// The query behind ZTSTD_GetTokenInformation, replaceable so that tests can
// make a token read fail; null puts GetTokenInformation back. Returns the
// previous one.
typedef BOOL(WINAPI* ZTSTD_TokenInfoQuery)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
ZTSTD_TokenInfoQuery ZTSTD_SetTokenInfoQuery(ZTSTD_TokenInfoQuery pQuery);
