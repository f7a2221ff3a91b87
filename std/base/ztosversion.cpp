/*
 * Finds the Windows version and serves its parts from a cached copy. Each getter runs the
 * initialisation first, which returns at once when the flag is set. The product version of
 * kernel32 is tried first, and GetVersion answers when a step of that fails.
 */
#include "std/base/ztosversion.h"

#include <windows.h>

#include <vector>

namespace
{
    struct OsVersionFacts
    {
        uint8_t nMajor = 0;
        uint8_t nMinor = 0;
        uint16_t nBuild = 0;
    };

    // Written once during start-up before other threads read them.
    OsVersionFacts g_facts;
    volatile LONG g_nComputed = 0;

    // GetVersion is subject to the compatibility shims and under-reports on
    // newer systems, so kernel32's own product version comes first.
    bool FromKernel32(OsVersionFacts& facts)
    {
        HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
        if (!hKernel)
            return false;
        wchar_t szwPath[260] = {};
        const DWORD nLen = GetModuleFileNameW(hKernel, szwPath, 260);
        // A result of 260 means the path was cut off, so it is not used.
        if (nLen == 0 || nLen >= 260)
            return false;
        DWORD dwHandle = 0;
        const DWORD nSize = GetFileVersionInfoSizeW(szwPath, &dwHandle);
        if (nSize == 0)
            return false;
        std::vector<unsigned char> vecInfo(nSize);
        if (!GetFileVersionInfoW(szwPath, 0, nSize, vecInfo.data()))
            return false;
        VS_FIXEDFILEINFO* pFixed = nullptr;
        UINT nFixed = 0;
        // pFixed points into vecInfo and is valid only while that buffer lives.
        if (!VerQueryValueW(vecInfo.data(), L"\\", reinterpret_cast<void**>(&pFixed), &nFixed) || !pFixed
            || nFixed < sizeof(VS_FIXEDFILEINFO))
            return false;
        // Each half holds two 16-bit parts: 0x000A0000 gives major 10 and minor 0.
        facts.nMajor = static_cast<uint8_t>(HIWORD(pFixed->dwProductVersionMS));
        facts.nMinor = static_cast<uint8_t>(LOWORD(pFixed->dwProductVersionMS));
        facts.nBuild = HIWORD(pFixed->dwProductVersionLS);
        return facts.nMajor != 0 || facts.nMinor != 0;
    }
}

void ZTSTD_InitOsVersion()
{
    // Exchanging 0 for 0 changes nothing; it serves as an atomic read with a full barrier.
    if (InterlockedCompareExchange(&g_nComputed, 0, 0))
        return;
    OsVersionFacts facts;
    if (!FromKernel32(facts))
    {
        const DWORD dwVersion = GetVersion();
        facts.nMajor = LOBYTE(LOWORD(dwVersion));
        facts.nMinor = HIBYTE(LOWORD(dwVersion));
        facts.nBuild = HIWORD(dwVersion);
    }
    // The facts go in before the flag, so a thread that sees the flag set also sees them.
    g_facts = facts;
    InterlockedExchange(&g_nComputed, 1);
}

uint8_t ZTSTD_GetOsMajorVersion()
{
    ZTSTD_InitOsVersion();
    return g_facts.nMajor;
}

uint8_t ZTSTD_GetOsMinorVersion()
{
    ZTSTD_InitOsVersion();
    return g_facts.nMinor;
}

uint16_t ZTSTD_GetOsBuildNumber()
{
    ZTSTD_InitOsVersion();
    return g_facts.nBuild;
}

uint16_t ZTSTD_GetOsVersion()
{
    ZTSTD_InitOsVersion();
    // Major in the high byte, minor in the low: 6.1 gives 1537, so versions compare as plain
    // numbers.
    return static_cast<uint16_t>(g_facts.nMajor * 256 + g_facts.nMinor);
}
