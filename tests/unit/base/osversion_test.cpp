/*
 * Reads the product version from kernel32.dll's version resource by itself and compares it with
 * what the ZTSTD_GetOs functions report.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "std/base/ztosversion.h"

namespace {

// kernel32's product version as the resource states it.
bool Kernel32ProductVersion(DWORD& dwMs, DWORD& dwLs) {
    wchar_t szwPath[MAX_PATH] = {};
    if (!GetModuleFileNameW(GetModuleHandleW(L"kernel32.dll"), szwPath, MAX_PATH))
        return false;
    DWORD dwHandle = 0;
    const DWORD nSize = GetFileVersionInfoSizeW(szwPath, &dwHandle);
    std::vector<unsigned char> vecInfo(nSize);
    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT nLen = 0;
    // A size of 0 stops the chain here, before the empty buffer is used.
    if (!nSize || !GetFileVersionInfoW(szwPath, 0, nSize, vecInfo.data())
        || !VerQueryValueW(vecInfo.data(), L"\\", reinterpret_cast<void**>(&pFixed), &nLen))
        return false;
    // pFixed points into vecInfo, so the values are copied out before the buffer goes.
    dwMs = pFixed->dwProductVersionMS;
    dwLs = pFixed->dwProductVersionLS;
    return true;
}

}  // namespace

// GetVersion is shimmed (Wine says 6.1 while kernel32 is 10.0): the facts
// must come from the resource.
TEST(OsVersion, FactsAreKernel32sProductVersion) {
    DWORD dwMs = 0, dwLs = 0;
    ASSERT_TRUE(Kernel32ProductVersion(dwMs, dwLs));
    // The major number is the high word and the minor the low word, each cut to 8 bits.
    EXPECT_EQ(HIWORD(dwMs) & 0xFF, ZTSTD_GetOsMajorVersion());
    EXPECT_EQ(LOWORD(dwMs) & 0xFF, ZTSTD_GetOsMinorVersion());
    EXPECT_EQ(HIWORD(dwLs), ZTSTD_GetOsBuildNumber());
    // Major and minor in one number: 10.0 gives 2560, 6.1 gives 1537.
    EXPECT_EQ(ZTSTD_GetOsMajorVersion() * 256 + ZTSTD_GetOsMinorVersion(), ZTSTD_GetOsVersion());
    EXPECT_GE(ZTSTD_GetOsMajorVersion(), 6);
}
