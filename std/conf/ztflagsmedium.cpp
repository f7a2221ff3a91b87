/*
 * Decides between files and registry for the flags and builds the registry key. The overload
 * without arguments gathers the facts of the running process, and the other decides from its
 * argument alone.
 */
#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztenvmodes.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttqpmode.h"
#include "std/base/ztmodes.h"
#include "std/io/ztcloudpath.h"

bool ZTSTD::UseFileConfigFlags(const ConfigFlagsMediumFacts& facts) {
    // The test installation keeps its flags in the registry whatever else holds.
    if (facts.wstrSuffix == L"ZTTST")
        return false;
    // One fact is enough: cluster mode 2 chooses files even with all the others unset, cluster
    // mode 1 alone does not.
    return facts.nTqpMode == 1 || facts.nTqpMode == 2 || facts.nClusterMode == 2 || facts.bCloudStorageTest ||
           facts.bAaCluster;
}

bool ZTSTD::UseFileConfigFlags() {
    ConfigFlagsMediumFacts facts;
    facts.wstrSuffix = ZTSTD_GetLlSuffix();
    facts.nTqpMode = ZTSTD_GetTqpMode();
    facts.nClusterMode = ZTSTD_GetClusterMode();
    facts.bCloudStorageTest = ZTSTD_IO::IsCloudStorageTest();
    facts.bAaCluster = ZTSTD_IsAaCluster();
    return UseFileConfigFlags(facts);
}

std::wstring ZTSTD::ConfigFlagsRegistryKey(const wchar_t* szwProduct, const wchar_t* szwVersion,
                                           const wchar_t* szwSection) {
    std::wstring wstrKey = ZTSTD_GetComponentRegKey(szwProduct ? szwProduct : L"", szwVersion ? szwVersion : L"");
    // Without a section the flags lie directly in the component's key; "external" appends
    // "\external".
    if (szwSection && *szwSection)
        wstrKey += std::wstring(L"\\") + szwSection;
    return wstrKey;
}
