/*
 * Reads environment variables and derives the cluster and hosted modes from the installation
 * suffix, asking for it afresh on each call.
 */
#include "std/hstd/ztenvmodes.h"

#include <cstdlib>

#include "std/conv/ztconv.h"
#include "std/hstd/ztllsuffix.h"

std::wstring ZTSTD::GetEnvText(const char* szName) {
    const char* szValue = std::getenv(szName);
    if (!szValue || !*szValue)
        return std::wstring();
    return ZTSTD_WideFromAnsi(szValue).Get();
}

int ZTSTD_GetClusterMode() {
    const std::wstring wstrSuffix = ZTSTD_GetLlSuffix();
    // rfind from position 0 is a prefix test, so ztfoc1 gives 2, while cluster must match exactly
    // to give 1.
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
