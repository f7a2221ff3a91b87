/*
 * Takes exception flags from the /df switch and then from the debug key, where a registry value
 * overrides the switch; with neither, dwFlags keeps the caller's value.
 */
#include "std/hstd/ztexcptflags.h"

#include <cwchar>
#include <cwctype>

#include "std/hstd/ztcomponentkey.h"
#include "std/base/ztunique.h"

int ZTSTD_FindSwitch(const wchar_t* szwName, int argc, const wchar_t* const* argv) {
    if (!szwName || !argv)
        return -1;
    for (int i = 0; i < argc; ++i) {
        const wchar_t* szwArg = argv[i];
        if (szwArg && (szwArg[0] == L'-' || szwArg[0] == L'/') && _wcsicmp(szwArg + 1, szwName) == 0)
            return i;
    }
    return -1;
}

void ZTSTD_GetExceptionFlags(int argc, const wchar_t* const* argv, DWORD& dwFlags) {
    const int nSwitch = ZTSTD_FindSwitch(L"df", argc, argv);
    // Base 0 lets the prefix choose: 0x10 reads as 16, 010 as 8 and 10 as 10. A final /df with no
    // value is ignored.
    if (nSwitch >= 0 && nSwitch + 1 < argc && argv[nSwitch + 1])
        dwFlags = static_cast<DWORD>(std::wcstoul(argv[nSwitch + 1], nullptr, 0));

    ZTSTD::UniqueKey key;
    if (ZTSTD_OpenDebugKey(*key.Out()) != ERROR_SUCCESS)
        return;
    DWORD dwValue = 0;
    if (ZTSTD_RegQueryDword(key.Get(), dwValue, L"ExcptFlags") == ERROR_SUCCESS)
        dwFlags = dwValue;
}
