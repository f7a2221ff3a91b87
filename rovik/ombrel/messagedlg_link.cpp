#include "rovik/ombrel/messagedlg_link.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "afxlite/afxregkey.h"
#include "std/base/ztunique.h"

namespace {

// The registry texts of the fallback are read with a limit of 260 bytes; one
// more character keeps the text terminated whatever the registry leaves.
constexpr LONG kRegTextBytes = 260;

bool ReadClassesRootDefault(const wchar_t* szwKey, std::wstring& wstrValue)
{
    CRegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, szwKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
    wchar_t szwValue[kRegTextBytes / sizeof(wchar_t) + 1] = {};
    LONG cbValue = kRegTextBytes;
    if (::RegQueryValueW(key, nullptr, szwValue, &cbValue) != ERROR_SUCCESS) return false;
    wstrValue = szwValue;
    return true;
}

// The shell is loaded when a link is first clicked, not with the program: the
// first window does not need it. It stays loaded for the rest of the process,
// since the shell may leave work running after the call returns.
using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

ShellExecuteWFn ShellExecuteFunction()
{
    static const ShellExecuteWFn s_pfnShellExecute = []() -> ShellExecuteWFn {
        const wchar_t szwName[] = L"\\shell32.dll";
        wchar_t szwPath[MAX_PATH];
        const UINT nDir = ::GetSystemDirectoryW(szwPath, MAX_PATH);
        if (nDir == 0 || nDir + std::size(szwName) > MAX_PATH) return nullptr;
        std::copy(std::begin(szwName), std::end(szwName), szwPath + nDir);
        const HMODULE hShell = ::LoadLibraryW(szwPath);
        if (!hShell) return nullptr;
        // The cast goes through void (*)() so that the compiler accepts the change of signature.
        return reinterpret_cast<ShellExecuteWFn>(
            reinterpret_cast<void (*)()>(::GetProcAddress(hShell, "ShellExecuteW")));
    }();
    return s_pfnShellExecute;
}

void StartBrowser(const std::wstring& wstrTarget)
{
    std::wstring wstrClass;
    if (!ReadClassesRootDefault(L".htm", wstrClass)) return;
    std::wstring wstrTemplate;
    if (!ReadClassesRootDefault((wstrClass + L"\\shell\\open\\command").c_str(), wstrTemplate)) return;
    std::wstring wstrCommandLine;
    if (!BuildBrowserCommandLine(wstrTemplate, wstrTarget, wstrCommandLine)) return;

    wchar_t szwCommandLine[kFallbackCommandLineChars] = {};
    wstrCommandLine.copy(szwCommandLine, kFallbackCommandLineChars - 1);
    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo{};
    if (!::CreateProcessW(nullptr, szwCommandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startupInfo,
                          &processInfo))
        return;
    const ZTSTD::UniqueHandle thread(processInfo.hThread);
    const ZTSTD::UniqueHandle process(processInfo.hProcess);
}

}  // namespace

CStringW GetLinkTarget(const CStringW& strLink)
{
    CStringW strLower(strLink);
    strLower.MakeLower();
    if (!strLower.IsEmpty() && strLower.Find(L'@') >= 0 && strLower.Find(L"mailto:") < 0)
        return CStringW(L"mailto:") + strLink;
    return strLink;
}

std::wstring QuoteCommandLineArgument(const std::wstring& wstrArgument)
{
    std::wstring wstrQuoted(1, L'"');
    size_t nBackslashes = 0;
    for (wchar_t ch : wstrArgument) {
        if (ch == L'\\') {
            ++nBackslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        if (ch == L'"') nBackslashes = nBackslashes * 2 + 1;
        wstrQuoted.append(nBackslashes, L'\\');
        nBackslashes = 0;
        wstrQuoted += ch;
    }
    // The closing quote must not be escaped by trailing backslashes.
    wstrQuoted.append(nBackslashes * 2, L'\\');
    wstrQuoted += L'"';
    return wstrQuoted;
}

bool BuildBrowserCommandLine(const std::wstring& wstrTemplate, const std::wstring& wstrTarget,
                             std::wstring& wstrCommandLine)
{
    size_t nCut = wstrTemplate.find(L"\"%1\"");
    if (nCut == std::wstring::npos) nCut = wstrTemplate.find(L"%1");
    wstrCommandLine.assign(wstrTemplate, 0, nCut);
    wstrCommandLine += L' ';
    wstrCommandLine += QuoteCommandLineArgument(wstrTarget);
    if (wstrCommandLine.size() < kFallbackCommandLineChars) return true;
    wstrCommandLine.clear();
    return false;
}

void OpenLinkTarget(const CStringW& strLink, int nShowCmd)
{
    const CStringW strTarget = GetLinkTarget(strLink);
    // A shell that cannot be loaded fails like a failed open: the browser fallback follows.
    const ShellExecuteWFn pfnShellExecute = ShellExecuteFunction();
    const HINSTANCE hResult =
        pfnShellExecute ? pfnShellExecute(nullptr, L"open", strTarget, nullptr, nullptr, nShowCmd) : nullptr;
    if (reinterpret_cast<INT_PTR>(hResult) > 32) return;
    StartBrowser(strTarget.str());
}
