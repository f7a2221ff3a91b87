// Which medium the factory gives a section: the registry or the files.
#include <gtest/gtest.h>

#include <string>

#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttqpmode.h"
#include "tests/support/framework_up.h"
#include "tests/support/trace_capture.h"
#include "tests/unit/io/io_fixture.h"

namespace {

using ZTSTD::ConfigFlagsMediumFacts;

// Fills the struct by member position. The two ints and the two bools would swap without a
// compiler error if members of the same type changed places.
ConfigFlagsMediumFacts Facts(const wchar_t* szwSuffix, int nTqpMode, int nClusterMode, bool bCloud, bool bAa) {
    return {szwSuffix, nTqpMode, nClusterMode, bCloud, bAa};
}

TEST(ConfigFlagsMedium, TestInstallationFirstThenEachSwitch) {
    // The first row, mode 4 with everything else off, gives the registry. The next six each change
    // one fact from it, showing which values switch to files on their own: cluster mode 2 does, 1
    // does not. The ZTTST row turns every switch on and still expects the registry, so the suffix
    // has to be tested first.
    const struct {
        ConfigFlagsMediumFacts facts;
        bool bFile;
    } rows[] = {
        {Facts(L"", 4, 0, false, false), false},
        {Facts(L"", 1, 0, false, false), true},
        {Facts(L"", 2, 0, false, false), true},
        {Facts(L"", 4, 2, false, false), true},
        {Facts(L"", 4, 1, false, false), false},
        {Facts(L"", 4, 0, true, false), true},
        {Facts(L"", 4, 0, false, true), true},
        {Facts(L"ZTTST", 1, 2, true, true), false},  // the test installation keeps the registry
        {Facts(L"zttst", 4, 0, false, true), true},  // only the exact spelling counts
        {Facts(L"ZTTST1", 4, 0, false, true), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.bFile, ZTSTD::UseFileConfigFlags(row.facts))
            << row.facts.wstrSuffix.c_str() << " " << row.facts.nTqpMode << " " << row.facts.nClusterMode;
}

TEST(ConfigFlagsMedium, StorageKeyIsTheComponentKeyAndTheSection) {
    EXPECT_EQ(L"Software\\ZemtrakLab\\Components\\34\\.core\\.independent\\ZTLIM",
              ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L"ZTLIM"));
    // An empty section adds no trailing backslash.
    EXPECT_EQ(L"Software\\ZemtrakLab\\Components\\34\\.core\\.independent",
              ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L""));
    // This suffix replaces the leading part of the key, while the component and section parts
    // after it stay the same.
    ZTSTD::SetLlSuffix(L"ZTTST");
    EXPECT_EQ(L"Software\\ztcvsecret\\.core\\.independent\\VMQ",
              ZTSTD::ConfigFlagsRegistryKey(L".core", L".independent", L"VMQ"));
    ZTSTD::SetLlSuffix(L"");
}

class ConfigFlagsProductMode : public FrameworkUp {
protected:
    void TearDown() override {
        // Restores mode 4 here rather than at the end of the test, so it also happens when an
        // assertion leaves the test early.
        ZTSTD_SetTqpMode(4);
        FrameworkUp::TearDown();
    }
};

TEST_F(ConfigFlagsProductMode, ExternalFlagsStayInTheRegistryWhereCoreFlagsGoToFiles) {
    ZTSTD_SetTqpMode(2);
    EXPECT_TRUE(ZTSTD::UseFileConfigFlags());
    // The files go below a data root of the test's own.
    const std::wstring wstrRoot = io_test::NewTempFolder(L"medium");
    // Set before the storage is created and used, so that the core flag's file lands in the
    // temporary folder.
    _wputenv((L"ZTCSPX_ROOT_PATH=" + wstrRoot).c_str());
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pCore = ZTSTD_CreateCoreConfigFlags(L"external");
    pCore->SaveFlag(L"ztflags-medium-test", 6L);
    EXPECT_EQ(6L, pCore->LoadFlag(L"ztflags-medium-test", 0L));

    ZTSTD::CPointer<ZTSTD::ConfigFlags> pExternal;
    ZTSTD_CreateExternalConfigFlags(&pExternal);
    pExternal->SaveFlag(L"ztflags-medium-test", 5L);
    EXPECT_EQ(5L, pExternal->LoadFlag(L"ztflags-medium-test", 0L));
    EXPECT_TRUE(pExternal->RemoveFlag(L"ztflags-medium-test"));
    // Both storages used the same flag name, 6 in one and 5 in the other. Had they shared a medium
    // and a place, the external removal just before would have taken this flag too, and this call
    // would return false.
    EXPECT_TRUE(pCore->RemoveFlag(L"ztflags-medium-test"));
    _wputenv(L"ZTCSPX_ROOT_PATH=");
    io_test::RemoveTree(wstrRoot);
}

}  // namespace
