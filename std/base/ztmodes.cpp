/*
 * Reads mode switches from environment variables; a switch is on only for the exact text "1", so
 * "true" or "01" leaves it off.
 */
#include "std/base/ztmodes.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

bool ZTSTD::IsSwitchText(const char* szValue) { return szValue && std::strcmp(szValue, "1") == 0; }

bool ZTSTD_IsUnitTestMode() { return ZTSTD::IsSwitchText(std::getenv("ZTCS_UNIT_TEST")); }

bool ZTSTD_IsDockerMode() {
    wchar_t szwValue[4] = {};
    const DWORD n = GetEnvironmentVariableW(L"ZTCSPX_ENV_DOCKER_MODE", szwValue, 4);
    // A length of 1 rules out longer text such as "10".
    return n == 1 && szwValue[0] == L'1';
}

bool ZTSTD_IsAaCluster() {
    // Read once, so later changes to the environment go unnoticed.
    static const bool s_bAaCluster = ZTSTD::IsSwitchText(std::getenv("TQP_AA_CLUSTER"));
    return s_bAaCluster;
}

bool ZTK8S::ForceMirrorNfsLocks() {
    static const bool s_bForce = ZTSTD::IsSwitchText(std::getenv("TQP_FORCE_MIRROR_NFS_LOCKS"));
    return s_bForce;
}
