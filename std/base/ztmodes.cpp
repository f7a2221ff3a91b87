#include "std/base/ztmodes.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "std/hstd/ztllsuffix.h"
#include "std/conv/ztconv.h"

bool ZTSTD::IsSwitchText(const char* szValue) { return szValue && std::strcmp(szValue, "1") == 0; }

std::wstring ZTSTD::GetEnvText(const char* szName) {
    const char* szValue = std::getenv(szName);
    if (!szValue || !*szValue)
        return std::wstring();
    return ZTSTD_WideFromAnsi(szValue).Get();
}

bool ZTSTD_IsUnitTestMode() { return ZTSTD::IsSwitchText(std::getenv("ZTCS_UNIT_TEST")); }

bool ZTSTD_IsDockerMode() {
    wchar_t szwValue[4] = {};
    const DWORD n = GetEnvironmentVariableW(L"ZTCSPX_ENV_DOCKER_MODE", szwValue, 4);
    return n == 1 && szwValue[0] == L'1';
}

bool ZTSTD_IsAaCluster() {
    static const bool s_bAaCluster = ZTSTD::IsSwitchText(std::getenv("TQP_AA_CLUSTER"));
    return s_bAaCluster;
}

bool ZTK8S::ForceMirrorNfsLocks() {
    static const bool s_bForce = ZTSTD::IsSwitchText(std::getenv("TQP_FORCE_MIRROR_NFS_LOCKS"));
    return s_bForce;
}

int ZTSTD_GetClusterMode() {
    const std::wstring wstrSuffix = ZTSTD_GetLlSuffix();
    if (wstrSuffix.rfind(L"ztfoc", 0) == 0)
        return 2;
    return wstrSuffix == L"cluster" ? 1 : 0;
}

bool ZTSTD_IsFocCluster() { return ZTSTD_GetClusterMode() != 0; }

int ZTSTD_GetHostedMode() {
    const std::wstring wstrSuffix = ZTSTD_GetLlSuffix();
    if (wstrSuffix.rfind(L"hostedinst", 0) == 0)
        return 2;
    return wstrSuffix.rfind(L"hostedtqp0", 0) == 0 ? 1 : 0;
}
