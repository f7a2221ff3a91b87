/*
 * Builds a default security descriptor for new threads from the process token, and offers a
 * general token query and a module counter. ZTSTD_InitializeThreads has to run before the
 * descriptor is asked for. If building fails, start-up goes on, and the getter returns null so
 * that the system's defaults apply. The descriptor, its DACL and its group live in three global
 * chunks that are released together.
 */
#include "std/thr/ztthreads.h"

#include <windows.h>

#include <atomic>

#include "std/base/critsec.h"
#include "std/base/globallocks.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/trc/trace.h"

namespace
{
    // The descriptor points into the DACL and group chunks, so all three live
    // and go together. Written only under the initialisation lock.
    ZTSTD::CPointer<ZTSTD::MemoryChunk> g_pDescriptor;
    ZTSTD::CPointer<ZTSTD::MemoryChunk> g_pDefaultDacl;
    ZTSTD::CPointer<ZTSTD::MemoryChunk> g_pPrimaryGroup;
    volatile LONG g_nInitialized = 0;
    volatile LONG g_nModuleCount = 0;

    // Null selects the real GetTokenInformation. The pointer is atomic because it may be exchanged
    // while another thread is querying.
    std::atomic<ZTSTD_TokenInfoQuery> g_pTokenQuery{nullptr};

    BOOL QueryToken(HANDLE hToken, TOKEN_INFORMATION_CLASS nClass, LPVOID pBuffer, DWORD dwLength, PDWORD pdwNeeded)
    {
        // Loaded once, so the test and the call see the same function even if it is exchanged in
        // between.
        const ZTSTD_TokenInfoQuery pQuery = g_pTokenQuery.load();
        return pQuery ? pQuery(hToken, nClass, pBuffer, dwLength, pdwNeeded)
                      : GetTokenInformation(hToken, nClass, pBuffer, dwLength, pdwNeeded);
    }

    void ReleaseChunks()
    {
        g_pDescriptor.Release();
        g_pDefaultDacl.Release();
        g_pPrimaryGroup.Release();
    }

    void BuildDescriptor()
    {
        ZTSTD::CPointer<ZTSTD::MemoryChunk> pDescriptor;
        ZTSTD_AllocMemoryChunk(sizeof(SECURITY_DESCRIPTOR), &pDescriptor);
        // Stored in the global at once, so the failure path can release it. pSd stays valid
        // because the global holds the same chunk.
        g_pDescriptor = pDescriptor;
        auto* pSd = static_cast<PSECURITY_DESCRIPTOR>(pDescriptor->GetDataPtr());
        if (!InitializeSecurityDescriptor(pSd, SECURITY_DESCRIPTOR_REVISION))
            ZTSTD_THROW_LAST_ERROR();

        ZTSTD::UniqueHandle hToken;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, hToken.Out()))
            ZTSTD_THROW_LAST_ERROR();

        // SetSecurityDescriptorDacl stores the pointer, not a copy. The token data therefore goes
        // into a global; a local chunk would leave the descriptor pointing at freed memory. The
        // same holds for the primary group below.
        g_pDefaultDacl = ZTSTD_GetTokenInformation(hToken.Get(), TokenDefaultDacl);
        auto* pDacl = static_cast<TOKEN_DEFAULT_DACL*>(g_pDefaultDacl->GetDataPtr());
        if (!SetSecurityDescriptorDacl(pSd, TRUE, pDacl->DefaultDacl, TRUE))
            ZTSTD_THROW_LAST_ERROR();

        g_pPrimaryGroup = ZTSTD_GetTokenInformation(hToken.Get(), TokenPrimaryGroup);
        auto* pGroup = static_cast<TOKEN_PRIMARY_GROUP*>(g_pPrimaryGroup->GetDataPtr());
        if (!SetSecurityDescriptorGroup(pSd, pGroup->PrimaryGroup, TRUE))
            ZTSTD_THROW_LAST_ERROR();
    }
}

void ZTSTD_InitializeThreads()
{
    ZTSTDTRC::Trace(1, L"ZTSTD",
                    L"Initializing default security descriptor for newly created threads (based on primary access "
                    L"token)...\n");
    try
    {
        BuildDescriptor();
        ZTSTDTRC::Trace(1, L"ZTSTD", L"Default security descriptor for newly created threads initialized.\n");
    }
    catch (...)
    {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD_InitializeThreads");
        // Throws away a half-built descriptor, for instance one with a DACL but no group, so the
        // getter yields either a complete one or null.
        ReleaseChunks();
        ZTERR_TRACE_CAUGHT(1, pError, L"ZTSTD", "ZTSTD_InitializeThreads");
        ZTSTDTRC::Trace(1, L"ZTSTD",
                        L"Cannot initialize default security descriptor for newly created threads. Will still "
                        L"continue - new thread will accept security descriptors provided by system (either from "
                        L"primary or impersonation token).\n");
    }
    // Set on both paths: the flag says that initialisation has run, not that a descriptor exists.
    InterlockedExchange(&g_nInitialized, 1);
}

void ZTSTD_DeinitializeThreads()
{
    ReleaseChunks();
    InterlockedExchange(&g_nInitialized, 0);
}

PSECURITY_DESCRIPTOR ZTSTD_GetDefaultThreadSecurityDescriptor()
{
    // The memory stays owned by the global chunk. Callers must not free it or use it after
    // ZTSTD_DeinitializeThreads.
    return g_pDescriptor ? g_pDescriptor->GetDataPtr() : nullptr;
}

bool ZTSTD_IsThreadsInitialized()
{
    // Exchanging 0 for 0 changes nothing, which makes this an atomic read with a full barrier.
    return InterlockedCompareExchange(&g_nInitialized, 0, 0) != 0;
}

ZTSTD::CPointer<ZTSTD::MemoryChunk> ZTSTD_GetTokenInformation(HANDLE hToken,
                                                             TOKEN_INFORMATION_CLASS TokenInformationClass)
{
    DWORD dwLength = 0;
    // Asks for the size with an empty buffer. The expected outcome is a failure with
    // ERROR_INSUFFICIENT_BUFFER and the needed size in dwLength; other errors are raised.
    if (!QueryToken(hToken, TokenInformationClass, nullptr, 0, &dwLength))
    {
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_INSUFFICIENT_BUFFER)
        {
            ZTSTDTRC::Trace(3, L"ZTSTD", L"First call to GetTokenInformation failed for TokenInformationClass=%d.\n",
                            static_cast<int>(TokenInformationClass));
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
        }
    }
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk;
    ZTSTD_AllocMemoryChunk(dwLength, &pChunk);
    if (!QueryToken(hToken, TokenInformationClass, pChunk->GetDataPtr(), dwLength, &dwLength))
    {
        // Read before tracing, which could overwrite the thread's last error. Data that has grown
        // since the size was asked also ends up here, and it is raised without another try.
        const DWORD dwError = GetLastError();
        ZTSTDTRC::Trace(1, L"ZTSTD",
                        L"Second call to GetTokenInformation failed for TokenInformationClass=%d. Buffer len=%d\n",
                        static_cast<int>(TokenInformationClass), static_cast<int>(dwLength));
        ZTSTD_THROW_WIN32_UNMAPPED(dwError);
    }
    return pChunk;
}

void ZTSTD_ThreadsModuleInit()
{
    ZTSTD::AutoCriticalSection acs(ZTSTD::InitLock());
    InterlockedIncrement(&g_nModuleCount);
}

void ZTSTD_ThreadsModuleDeinit()
{
    ZTSTD::AutoCriticalSection acs(ZTSTD::InitLock());
    // The test and the decrement happen under one lock, so two callers cannot both see 1 and take
    // the count below zero.
    if (g_nModuleCount > 0)
        InterlockedDecrement(&g_nModuleCount);
}

long ZTSTD_GetThreadsModuleCount()
{
    return InterlockedCompareExchange(&g_nModuleCount, 0, 0);
}

ZTSTD_TokenInfoQuery ZTSTD_SetTokenInfoQuery(ZTSTD_TokenInfoQuery pQuery)
{
    // The previous function is returned so that the caller can put it back later.
    return g_pTokenQuery.exchange(pQuery);
}
