// The Windows version the process runs on, computed once.
#pragma once

#include <cstdint>

// Reads the version from kernel32's version resource (GetVersion when that
// fails); later calls return at once.
void ZTSTD_InitOsVersion();

// Each computes the facts first when needed.
uint8_t ZTSTD_GetOsMajorVersion();
uint8_t ZTSTD_GetOsMinorVersion();
uint16_t ZTSTD_GetOsBuildNumber();
// Major * 256 + minor, as 0x0601 for Windows 7.
uint16_t ZTSTD_GetOsVersion();
