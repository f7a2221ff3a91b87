#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "std/hstd/ztinit.h"
#include "std/io/zttmppath.h"

namespace
{
    std::wstring SystemTempPath()
    {
        wchar_t szw[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH + 1, szw);
        return std::wstring(szw, n);
    }
}

TEST(FrameworkInit, DeinitializeWithoutInitializeDoesNothing)
{
    ASSERT_EQ(0, ZTSTD_GetInitCount());
    ZTSTD_Deinitialize();
    ZTSTD_Deinitialize();
    EXPECT_EQ(0, ZTSTD_GetInitCount());

    // The unmatched calls must not have been banked against the next start.
    ZTSTD_Initialize();
    EXPECT_EQ(1, ZTSTD_GetInitCount());
    EXPECT_FALSE(ZTSTD::ZTSTDTMP::GetTmpData()->m_wstrSysRoot.empty());
    ZTSTD_Deinitialize();
    EXPECT_EQ(0, ZTSTD_GetInitCount());
}

TEST(FrameworkInit, OnlyTheLastDeinitializeTakesModulesDown)
{
    ZTSTD_Initialize();
    ZTSTD_Initialize();
    EXPECT_EQ(2, ZTSTD_GetInitCount());

    ZTSTD_Deinitialize();
    EXPECT_EQ(1, ZTSTD_GetInitCount());
    // Still up: the temporary-folder module hands out its object.
    {
        ZTSTD::CPointer<ZTSTD::ZTSTDTMP::TmpData> pTmp = ZTSTD::ZTSTDTMP::GetTmpData();
        ASSERT_TRUE(pTmp);
        EXPECT_EQ(SystemTempPath(), pTmp->m_wstrSysRoot);
        EXPECT_EQ(pTmp.Get(), ZTSTD::ZTSTDTMP::GetTmpData().Get());
    }

    ZTSTD_Deinitialize();
    EXPECT_EQ(0, ZTSTD_GetInitCount());
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST(FrameworkInitDeathTest, TemporaryFolderAfterShutdownStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZTSTD_Initialize();
            ZTSTD_Deinitialize();
            ZTSTD::ZTSTDTMP::GetTmpData();
        },
        testing::ExitedWithCode(1), "");
}
