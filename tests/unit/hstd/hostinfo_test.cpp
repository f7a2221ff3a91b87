/*
 * Checks how the computer name is read, and that the name, domain and workgroup answers agree with
 * each other. FakeComputerName is passed to ZTSTD::ReadComputerName in place of the system
 * function; it is steered and observed through three globals, which a test must set before the
 * call. The HostInfo tests use the real machine and compare the results with GetComputerNameExW
 * and the LSA policy data.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/hstd/zthostinfo.h"
#include "support/error_check.h"

namespace {

// Stands in for GetComputerNameExW with a name of a chosen length: the host
// name of the test machine cannot be changed from inside Wine.
std::wstring g_wstrFakeName;
// Counts calls, to show whether the first buffer was large enough.
int g_nFakeCalls = 0;
// Non-zero makes each call fail with this code, whatever the buffer size.
DWORD g_dwFakeError = 0;

BOOL WINAPI FakeComputerName(COMPUTER_NAME_FORMAT, LPWSTR szwBuffer, LPDWORD pnSize) {
    ++g_nFakeCalls;
    if (g_dwFakeError) {
        SetLastError(g_dwFakeError);
        return FALSE;
    }
    // Like the real function, it reports the size with the terminator when the buffer is too
    // small, and without it on success.
    if (*pnSize < g_wstrFakeName.size() + 1) {
        *pnSize = static_cast<DWORD>(g_wstrFakeName.size() + 1);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    wcscpy(szwBuffer, g_wstrFakeName.c_str());
    *pnSize = static_cast<DWORD>(g_wstrFakeName.size());
    return TRUE;
}

}  // namespace

// The first call offers 15 characters. A 14-character name plus terminator just fits; a
// 15-character one needs 16 and so a second call with a larger buffer.
TEST(ComputerName, LongNamesComeThroughTheSecondCall) {
    struct Row {
        const wchar_t* szwName;
        int nCalls;
    } rows[] = {
        {L"HOST", 1},
        {L"FOURTEEN-CHARS", 1},               // 14 + terminator fits 15
        {L"FIFTEEN-CHARS-X", 2},             // needs 16
        {L"A-MUCH-LONGER-HOST-NAME-THAN-NETBIOS", 2},
    };
    for (const Row& row : rows) {
        g_wstrFakeName = row.szwName;
        g_nFakeCalls = 0;
        g_dwFakeError = 0;
        EXPECT_EQ(row.szwName, ZTSTD::ReadComputerName(ComputerNamePhysicalNetBIOS, &FakeComputerName));
        EXPECT_EQ(row.nCalls, g_nFakeCalls) << row.szwName;
    }
}

TEST(ComputerName, OtherFailuresRaiseTheirWin32Error) {
    g_dwFakeError = ERROR_ACCESS_DENIED;
    const testsupport::RaisedError error = testsupport::CatchError(
        [] { ZTSTD::ReadComputerName(ComputerNamePhysicalNetBIOS, &FakeComputerName); });
    // Cleared at once, since the global outlives this test and would make later calls to the fake
    // fail.
    g_dwFakeError = 0;
    EXPECT_TRUE(error.bRaised);
    EXPECT_EQ(1181, error.nCode);  // unmapped
    EXPECT_EQ(static_cast<int>(ERROR_ACCESS_DENIED), error.nSubcode);
}

TEST(HostInfo, UpperCaseNameAndDomainOfThisHost) {
    wchar_t szwName[64] = {};
    // The size goes in as the buffer's capacity in characters, not bytes.
    DWORD nSize = 64;
    ASSERT_TRUE(GetComputerNameExW(ComputerNamePhysicalNetBIOS, szwName, &nSize));
    std::wstring wstrExpected(szwName);
    CharUpperBuffW(wstrExpected.data(), static_cast<DWORD>(wstrExpected.size()));

    std::wstring wstrComputer, wstrDomain;
    bool bIsWorkgroup = false;
    ZTSTD_GetComputerAndDomain(wstrComputer, &wstrDomain, &bIsWorkgroup);
    EXPECT_EQ(wstrExpected, wstrComputer);
    ASSERT_FALSE(wstrDomain.empty());
    std::wstring wstrUpper(wstrDomain);
    CharUpperBuffW(wstrUpper.data(), static_cast<DWORD>(wstrUpper.size()));
    EXPECT_EQ(wstrUpper, wstrDomain);

    // The domain type agrees with the LSA's own answer.
    POLICY_PRIMARY_DOMAIN_INFO* pInfo = nullptr;
    // Starts as the opposite of the first answer, so the comparison below fails if the call leaves
    // it unwritten.
    bool bWorkgroupLsa = !bIsWorkgroup;
    ZTSTD_GetDomainNameAndSID(&pInfo, bWorkgroupLsa);
    ASSERT_NE(nullptr, pInfo);
    // A null Sid is how the LSA data shows a workgroup machine.
    EXPECT_EQ(pInfo->Sid == nullptr, bWorkgroupLsa);
    EXPECT_EQ(bWorkgroupLsa, bIsWorkgroup);
    // The caller owns the returned block and must free it with LsaFreeMemory.
    LsaFreeMemory(pInfo);

    // Kept copies: the same answer every time; a caller may skip the domain.
    std::wstring wstrKept, wstrKeptDomain;
    // Inverted for the same reason as above: an unwritten flag would show.
    bool bKeptWorkgroup = !bIsWorkgroup;
    ZTSTD_GetCurrentHostInfo(wstrKept, &wstrKeptDomain, &bKeptWorkgroup);
    EXPECT_EQ(wstrComputer, wstrKept);
    EXPECT_EQ(wstrDomain, wstrKeptDomain);
    EXPECT_EQ(bIsWorkgroup, bKeptWorkgroup);
    std::wstring wstrOnlyName;
    ZTSTD_GetCurrentHostInfo(wstrOnlyName, nullptr, nullptr);
    EXPECT_EQ(wstrComputer, wstrOnlyName);
}

TEST(HostInfo, DomainInfoOutParameterMustBeEmpty) {
    // Any non-null value will do: the call must refuse an out-parameter that already holds a
    // pointer, since overwriting it could lose a block.
    POLICY_PRIMARY_DOMAIN_INFO* pInfo = reinterpret_cast<POLICY_PRIMARY_DOMAIN_INFO*>(8);
    bool bIsWorkgroup = false;
    const testsupport::RaisedError error =
        testsupport::CatchError([&] { ZTSTD_GetDomainNameAndSID(&pInfo, bIsWorkgroup); });
    EXPECT_EQ(1187, error.nCode);
    EXPECT_NE(std::wstring::npos, error.wstrMessage.find(L"pPolicyPrimaryDomainInfo")) << error.wstrMessage;
    // A null address for the out-parameter gives the same argument error, 1187.
    const testsupport::RaisedError errorNull =
        testsupport::CatchError([&] { ZTSTD_GetDomainNameAndSID(nullptr, bIsWorkgroup); });
    EXPECT_EQ(1187, errorNull.nCode);
}
