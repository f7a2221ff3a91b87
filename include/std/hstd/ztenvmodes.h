// The modes that follow from the instance suffix, and environment text as
// the data roots read it.
#pragma once

#include <string>

// The suffix is "cluster" or begins with "ztfoc".
bool ZTSTD_IsFocCluster();
// 2 for a suffix beginning with "ztfoc", 1 for "cluster", else 0.
int ZTSTD_GetClusterMode();
// 2 for a suffix beginning with "hostedinst", 1 for "hostedtqp0", else 0.
int ZTSTD_GetHostedMode();

namespace ZTSTD {
// The 8-bit variable's value as wide text; empty when unset.
std::wstring GetEnvText(const char* szName);
}  // namespace ZTSTD
