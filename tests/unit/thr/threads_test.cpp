/*
 * Tests the step of the framework start that builds a default security descriptor for new threads
 * from the process's access token. The expected DACL and group are read from the token directly
 * through Windows and compared with what the framework kept. Captured trace lines, each with its
 * level, show which way the start went. A replaceable query function makes single token reads
 * fail, to show that the start then goes on without a descriptor. The last tests cover the error a
 * failed read raises and the module's start count.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "std/hstd/ztinit.h"
#include "std/thr/ztthreads.h"
#include "std/thrstore/ztthreadstore.h"
#include "support/error_check.h"
#include "support/trace_capture.h"

namespace {

// Asks twice: the first call has no buffer and is expected to fail, giving only the length, so its
// result is not checked. The structure returned holds pointers into this same buffer, so the
// caller has to keep the vector for as long as it uses the ACL or SID.
std::vector<BYTE> OwnTokenInfo(TOKEN_INFORMATION_CLASS nClass) {
    ZTSTD::UniqueHandle hToken;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, hToken.Out()));
    DWORD dwLength = 0;
    GetTokenInformation(hToken.Get(), nClass, nullptr, 0, &dwLength);
    std::vector<BYTE> vecInfo(dwLength);
    EXPECT_TRUE(GetTokenInformation(hToken.Get(), nClass, vecInfo.data(), dwLength, &dwLength));
    return vecInfo;
}

// A line and its level share an index in two parallel vectors, so both conditions have to hold at
// the same i; the text may stand anywhere in the line.
bool HasLine(const TraceCapture& capture, const std::wstring& wstrText, int nLevel) {
    for (size_t i = 0; i < capture.m_vecLines.size(); ++i)
        if (capture.m_vecLines[i].find(wstrText) != std::wstring::npos && capture.m_vecWriteLevels[i] == nLevel)
            return true;
    return false;
}

TEST(ThreadsModule, StartBuildsDescriptorWithTheTokensDaclAndGroupAndNoOwner) {
    // Has to exist before the start, because the lines checked below are written during it.
    TraceCapture capture(5);
    ZTSTD_Initialize();
    ASSERT_TRUE(ZTSTD_IsThreadsInitialized());
    PSECURITY_DESCRIPTOR pSd = ZTSTD_GetDefaultThreadSecurityDescriptor();
    ASSERT_NE(nullptr, pSd);
    EXPECT_TRUE(IsValidSecurityDescriptor(pSd));

    // Starts as a non-null value so that the null checked below must have been written by the
    // call; a null owner means the descriptor has none.
    PSID pOwner = reinterpret_cast<PSID>(1);
    BOOL bDefaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(pSd, &pOwner, &bDefaulted));
    EXPECT_EQ(nullptr, pOwner);

    const std::vector<BYTE> vecDacl = OwnTokenInfo(TokenDefaultDacl);
    BOOL bPresent = FALSE;
    PACL pAcl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(pSd, &bPresent, &pAcl, &bDefaulted));
    EXPECT_TRUE(bPresent);
    EXPECT_TRUE(bDefaulted);
    const PACL pTokenAcl = reinterpret_cast<const TOKEN_DEFAULT_DACL*>(vecDacl.data())->DefaultDacl;
    ASSERT_NE(nullptr, pAcl);
    ASSERT_NE(nullptr, pTokenAcl);
    // Equal sizes are asserted first so that the memcmp below stays inside both ACLs; AclSize
    // covers the header and the entries.
    ASSERT_EQ(pTokenAcl->AclSize, pAcl->AclSize);
    EXPECT_EQ(0, memcmp(pTokenAcl, pAcl, pAcl->AclSize));

    const std::vector<BYTE> vecGroup = OwnTokenInfo(TokenPrimaryGroup);
    PSID pGroup = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorGroup(pSd, &pGroup, &bDefaulted));
    EXPECT_TRUE(bDefaulted);
    ASSERT_NE(nullptr, pGroup);
    EXPECT_TRUE(EqualSid(pGroup, reinterpret_cast<const TOKEN_PRIMARY_GROUP*>(vecGroup.data())->PrimaryGroup));

    EXPECT_TRUE(HasLine(capture,
                        L"Initializing default security descriptor for newly created threads (based on primary access token)...",
                        1));
    EXPECT_TRUE(HasLine(capture, L"Default security descriptor for newly created threads initialized.", 1));
    EXPECT_FALSE(HasLine(capture, L"Cannot initialize", 1));

    ZTSTD_Deinitialize();
    EXPECT_FALSE(ZTSTD_IsThreadsInitialized());
    EXPECT_EQ(nullptr, ZTSTD_GetDefaultThreadSecurityDescriptor());
}

// Fails the read of one class, in the first or the second of its two calls.
TOKEN_INFORMATION_CLASS g_nFailingClass = TokenDefaultDacl;
bool g_bFailSecondCall = false;

// Stands in for GetTokenInformation. A plain function pointer carries no state, so the globals
// above tell it what to fail.
BOOL WINAPI FailingQuery(HANDLE hToken, TOKEN_INFORMATION_CLASS nClass, LPVOID pBuffer, DWORD dwLength,
                         PDWORD pdwNeeded) {
    // The first call passes no buffer. With g_bFailSecondCall false the condition already holds
    // there; with it true the sizing call goes through to Windows, and only the call with a buffer
    // fails.
    if (nClass == g_nFailingClass && (pBuffer || !g_bFailSecondCall)) {
        // A sizing call normally ends with ERROR_INSUFFICIENT_BUFFER, so another code is set to
        // make this a real failure.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return GetTokenInformation(hToken, nClass, pBuffer, dwLength, pdwNeeded);
}

// One failing read with the trace line it must leave. The class numbers in the texts are the
// Windows values: 5 for TokenPrimaryGroup, 6 for TokenDefaultDacl. A failed first call is expected
// at level 3, a failed second call at level 1.
struct FailingReadCase {
    TOKEN_INFORMATION_CLASS nClass;
    bool bSecondCall;
    const wchar_t* szwCallLine;
    int nCallLevel;
};

TEST(ThreadsModule, FailingTokenReadIsTracedAndTheStartGoesOn) {
    const FailingReadCase cases[] = {
        {TokenDefaultDacl, false, L"First call to GetTokenInformation failed for TokenInformationClass=6.", 3},
        {TokenPrimaryGroup, false, L"First call to GetTokenInformation failed for TokenInformationClass=5.", 3},
        {TokenDefaultDacl, true, L"Second call to GetTokenInformation failed for TokenInformationClass=6. Buffer len=", 1},
    };
    for (const FailingReadCase& c : cases) {
        SCOPED_TRACE(c.szwCallLine);
        g_nFailingClass = c.nClass;
        g_bFailSecondCall = c.bSecondCall;
        // Set before the start, which is when the token is read, and cleared at the end of each
        // turn so that no later test reads through it.
        ZTSTD_SetTokenInfoQuery(FailingQuery);
        {
            TraceCapture capture(5);
            ZTSTD_Initialize();
            EXPECT_TRUE(HasLine(capture, c.szwCallLine, c.nCallLevel));
            // The caught error is expected twice, once at level 5 and once at level 1.
            EXPECT_TRUE(HasLine(capture, L"Error was caught in ZTSTD_InitializeThreads", 5));
            EXPECT_TRUE(HasLine(capture, L"Error was caught in ZTSTD_InitializeThreads", 1));
            EXPECT_TRUE(HasLine(capture, L"Cannot initialize default security descriptor for newly created threads. "
                                         L"Will still continue",
                                1));
            EXPECT_FALSE(HasLine(capture, L"Default security descriptor for newly created threads initialized.", 1));
            // Nothing half-built is kept, and the start carried on past this step.
            EXPECT_TRUE(ZTSTD_IsThreadsInitialized());
            EXPECT_EQ(nullptr, ZTSTD_GetDefaultThreadSecurityDescriptor());
            EXPECT_EQ(1, ZTSTD_GetInitCount());
            EXPECT_NE(nullptr, ZTSTD_GetThreadStore().Get());
            EXPECT_EQ(1, THRST_GetModuleCount());
            ZTSTD_Deinitialize();
        }
        ZTSTD_SetTokenInfoQuery(nullptr);
    }
}

TEST(ThreadsModule, TokenReadRaisesTheSystemErrorUnmapped) {
    ZTSTD_Initialize();
    const testsupport::RaisedError error = testsupport::CatchError([] {
        // A null token handle makes Windows itself fail with ERROR_INVALID_HANDLE; the framework
        // error has its own code, 1181, and carries the Windows code as its subcode.
        ZTSTD_GetTokenInformation(nullptr, TokenDefaultDacl);
    });
    EXPECT_TRUE(error.bRaised);
    EXPECT_EQ(L"ZTSTD", error.wstrModule);
    EXPECT_EQ(1181, error.nCode);
    EXPECT_EQ(ERROR_INVALID_HANDLE, static_cast<DWORD>(error.nSubcode));
    ZTSTD_Deinitialize();
}

TEST(ThreadsModule, CountedPairFollowsTheFrameworkStartAndStop) {
    EXPECT_EQ(0, ZTSTD_GetThreadsModuleCount());
    ZTSTD_Initialize();
    EXPECT_EQ(1, ZTSTD_GetThreadsModuleCount());
    ZTSTD_ThreadsModuleInit();
    EXPECT_EQ(2, ZTSTD_GetThreadsModuleCount());
    ZTSTD_ThreadsModuleDeinit();
    // The explicit pair has taken the count from 1 to 2 and back; the remaining 1 belongs to the
    // start and goes with this stop.
    ZTSTD_Deinitialize();
    EXPECT_EQ(0, ZTSTD_GetThreadsModuleCount());
    ZTSTD_ThreadsModuleDeinit();  // unmatched: stays at 0
    EXPECT_EQ(0, ZTSTD_GetThreadsModuleCount());
}

}  // namespace
