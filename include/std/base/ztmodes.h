// Environment switches and the instance's cluster and hosting modes. A switch
// is on when its variable holds exactly the text "1".
#pragma once

#include <string>

// ZTCS_UNIT_TEST, read at every call.
bool ZTSTD_IsUnitTestMode();
// ZTCSPX_ENV_DOCKER_MODE (wide), read at every call.
bool ZTSTD_IsDockerMode();
// TQP_AA_CLUSTER, read once per process.
bool ZTSTD_IsAaCluster();

// The suffix is "cluster" or begins with "ztfoc".
bool ZTSTD_IsFocCluster();
// 2 for a suffix beginning with "ztfoc", 1 for "cluster", else 0.
int ZTSTD_GetClusterMode();
// 2 for a suffix beginning with "hostedinst", 1 for "hostedtqp0", else 0.
int ZTSTD_GetHostedMode();

namespace ZTK8S {
// TQP_FORCE_MIRROR_NFS_LOCKS, read once per process.
bool ForceMirrorNfsLocks();
}  // namespace ZTK8S

namespace ZTSTD {
// The exact-"1" test of an 8-bit variable (null for a missing one).
bool IsSwitchText(const char* szValue);
// The 8-bit variable's value as wide text; empty when unset.
std::wstring GetEnvText(const char* szName);
}  // namespace ZTSTD
