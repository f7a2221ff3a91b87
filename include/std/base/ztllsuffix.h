// The instance suffix that tells installations apart on one machine.
#pragma once

#include <string>

// The process's instance suffix; empty for the main installation.
std::wstring ZTSTD_GetLlSuffix();

// Empty for an empty suffix, else "_" and the suffix: what instance-specific
// object, folder, registry and file names carry.
std::wstring ZTSTD_GetLlSuffixForNames();
