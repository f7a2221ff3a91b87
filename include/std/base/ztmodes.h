// Environment switches. A switch is on when its variable holds exactly the
// text "1". The modes that follow from the instance suffix are in
// std/hstd/ztenvmodes.h.
#pragma once

// ZTCS_UNIT_TEST, read at every call.
bool ZTSTD_IsUnitTestMode();
// ZTCSPX_ENV_DOCKER_MODE (wide), read at every call.
bool ZTSTD_IsDockerMode();
// TQP_AA_CLUSTER, read once per process.
bool ZTSTD_IsAaCluster();

namespace ZTK8S {
// TQP_FORCE_MIRROR_NFS_LOCKS, read once per process.
bool ForceMirrorNfsLocks();
}  // namespace ZTK8S

namespace ZTSTD {
// The exact-"1" test of an 8-bit variable (null for a missing one).
bool IsSwitchText(const char* szValue);
}  // namespace ZTSTD
