// The program's own file and the system's module files.
#pragma once

#include <windows.h>

#include <string>

// Full name of the program's file; names longer than MAX_PATH included.
std::wstring ZTSTD_GetModuleFileName();
// Its folder, ending with the separator.
std::wstring ZTSTD_GetModuleFolder();

namespace ZTSTD
{
    typedef DWORD(WINAPI* ModuleNameQuery)(HMODULE, LPWSTR, DWORD);

    // The program's file name through query (GetModuleFileNameW in the
    // product); bGrow: the system reports a cut name (Windows 6 and later).
    std::wstring ReadModuleFileName(ModuleNameQuery query, bool bGrow);

    // The module's full path in the system folder, else in the Windows
    // folder; empty when neither holds it.
    std::wstring GetSysModulePath(const std::wstring& wstrModuleFileName);

    // The system and the Windows folder (without a trailing separator).
    std::wstring GetSystemFolder();
    std::wstring GetWindowsFolder();
}
