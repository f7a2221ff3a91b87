/*
 * Checks that IsRequestWithdrawn follows the registry key of the id in g_strRequestId: false while
 * the key exists, true once it is deleted.
 */
#include <string>

#include <gtest/gtest.h>

#include "afxlite/afxregkey.h"
#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/request.h"

namespace {

TEST(IsRequestWithdrawn, FollowsTheRequestKeyOfTheCurrentId)
{
    // The process id keeps test processes running side by side off each other's key.
    const CStringW strId = CStringW(L"unit-") + CStringW(std::to_wstring(::GetCurrentProcessId()));
    const CStringW strPath = GetRequestKeyPath(strId);
    ASSERT_TRUE(strPath == L"Software\\ZemtrakLab\\Components\\34\\1103\\1.0.0.0\\MESSAGES\\" + strId);

    CRegKey key;
    const LONG nCreated = key.Create(HKEY_LOCAL_MACHINE, strPath, nullptr, REG_OPTION_NON_VOLATILE);
    // Without rights to create the key there is nothing to observe, so the test is skipped.
    if (nCreated == ERROR_ACCESS_DENIED) GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE";
    ASSERT_EQ(nCreated, ERROR_SUCCESS);
    key.Close();

    g_strRequestId = strId;
    EXPECT_FALSE(IsRequestWithdrawn());
    ASSERT_EQ(::RegDeleteKeyW(HKEY_LOCAL_MACHINE, strPath), ERROR_SUCCESS);
    EXPECT_TRUE(IsRequestWithdrawn());
    g_strRequestId.Empty();
}

}  // namespace
