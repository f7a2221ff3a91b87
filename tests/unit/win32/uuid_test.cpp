/*
 * Checks the text form of new UUIDs, that repeated calls give different values, and how creation
 * reacts to the status of the system call. For the last part CreateUuidWith takes the creating
 * function as an argument, so a fake can return a chosen status.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwctype>
#include <set>
#include <string>

#include "std/win32/ztuuid.h"
#include "support/error_check.h"

TEST(UuidText, LowerCaseHexInGroupsWithoutBraces) {
    std::set<std::wstring> setSeen;
    for (int i = 0; i < 50; ++i) {
        const std::wstring wstrUuid = ZTSTD_UuidToString();
        ASSERT_EQ(36u, wstrUuid.size()) << wstrUuid;
        for (size_t n = 0; n < wstrUuid.size(); ++n) {
            // The groups have 8, 4, 4, 4 and 12 digits: 32 digits and 4 dashes make 36 characters.
            if (n == 8 || n == 13 || n == 18 || n == 23)
                EXPECT_EQ(L'-', wstrUuid[n]) << wstrUuid;
            else
                EXPECT_TRUE(iswdigit(wstrUuid[n]) || (wstrUuid[n] >= L'a' && wstrUuid[n] <= L'f')) << wstrUuid;
        }
        setSeen.insert(wstrUuid);
    }
    EXPECT_EQ(50u, setSeen.size());
}

TEST(UuidCreate, FillsEveryCallAnew) {
    GUID first, second;
    // Zeroed first, so that a call which wrote nothing would be noticed.
    std::memset(&first, 0, sizeof(first));
    ZTSTD::ZTSTD_UuidCreate(&first);
    ZTSTD::ZTSTD_UuidCreate(&second);
    const GUID zero = {};
    EXPECT_NE(0, std::memcmp(&first, &zero, sizeof(GUID)));
    EXPECT_NE(0, std::memcmp(&first, &second, sizeof(GUID)));

    const testsupport::RaisedError error = testsupport::CatchError([] { ZTSTD::ZTSTD_UuidCreate(nullptr); });
    EXPECT_EQ(1187, error.nCode);
}

namespace {

// The fake is a plain function pointer and cannot capture, so its answer travels through this
// global. The test sets it back to RPC_S_OK when done.
RPC_STATUS g_fakeStatus = RPC_S_OK;

// Writes a marker the way a system call would, then answers g_fakeStatus.
RPC_STATUS RPC_ENTRY FakeUuidCreate(UUID* pUuid) {
    std::memset(pUuid, 0x5A, sizeof(UUID));
    return g_fakeStatus;
}

}  // namespace

TEST(UuidCreate, LocalOnlyIsKeptOtherFailuresDrawRandomBytes) {
    GUID marker;
    std::memset(&marker, 0x5A, sizeof(marker));
    // A local-only UUID is still usable, so the bytes written by the call must survive unchanged,
    // just as after success.
    for (RPC_STATUS status : {RPC_S_OK, RPC_S_UUID_LOCAL_ONLY}) {
        g_fakeStatus = status;
        GUID uuid;
        ZTSTD::CreateUuidWith(&uuid, &FakeUuidCreate);
        EXPECT_EQ(0, std::memcmp(&uuid, &marker, sizeof(GUID))) << status;
    }
    // With this status the marker must be replaced. The two results must also differ, which rules
    // out a fixed substitute.
    g_fakeStatus = RPC_S_UUID_NO_ADDRESS;
    GUID first, second;
    ZTSTD::CreateUuidWith(&first, &FakeUuidCreate);
    ZTSTD::CreateUuidWith(&second, &FakeUuidCreate);
    EXPECT_NE(0, std::memcmp(&first, &marker, sizeof(GUID)));
    EXPECT_NE(0, std::memcmp(&first, &second, sizeof(GUID)));
    g_fakeStatus = RPC_S_OK;
}
