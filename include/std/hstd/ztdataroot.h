// The data root directory under which the framework keeps its files.
#pragma once

#include <string>

// "%ALLUSERSPROFILE%\ZemtrakLab\pardix" (before Windows 6 with "Application
// Data" inserted), not expanded.
std::wstring ZTSTD_GetDefaultDataPath();

// The data root for the default path wstrDefault: cluster, registry,
// ZTCSPX_ROOT_PATH or the default, with the suffix for names; the test
// installation's ZTCSPX_ROOT_DIR_EXT wins. bNodeLocal asks for the node's own
// folder on an active-active cluster node.
std::wstring ZTSTD_GetDefaultDir(const std::wstring& wstrDefault, bool bNodeLocal);
std::wstring ZTSTD_GetDataRoot(bool bNodeLocal);

// The failover cluster's data root; never empty.
std::wstring ZTSTD_GetClusterDataRoot();

namespace ZTSTD {
// ZTCSPX_ROOT_PATH of root\.core\.independent, expanded, with one trailing
// "\"; empty when absent (failures are traced as caught).
std::wstring GetRootPathFromRegistryI();
// The cluster disk from the cluster key, else the "ztfoc_data_mount" flag.
std::wstring GetFocClusterDiskDefinedI();
// The user's temporary folder, else the expanded "%WINDIR%\Temp" (existing
// or not), with the local node id as a sub-folder when asked.
std::wstring K8sGetLocalNodeDir(bool bWithNodeId);
}  // namespace ZTSTD
