#include "afxlite/afxinit.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "std/base/ztunique.h"

namespace {

// Loaded from the system folder only: the program's folder and the current
// folder are no place to look for a system library.
HMODULE LoadSystemLibrary(const wchar_t* szwName) noexcept
{
    wchar_t szwDir[MAX_PATH];
    const UINT nLen = ::GetSystemDirectoryW(szwDir, MAX_PATH);
    if (nLen == 0 || nLen >= MAX_PATH) return nullptr;
    try {
        std::wstring wstrPath(szwDir, nLen);
        if (wstrPath.back() != L'\\') wstrPath += L'\\';
        wstrPath += szwName;
        return ::LoadLibraryW(wstrPath.c_str());
    } catch (...) {
        return nullptr;  // out of memory building the path: the library counts as missing
    }
}

// The one owner of the rich-edit module; it stays loaded until the process exits.
struct RichEditModule {
    ZTSTD::UniqueModule hModule{LoadSystemLibrary(L"riched20.dll")};
};

}  // namespace

void AfxEnableControlContainer() noexcept {}

bool AfxInitRichEdit() noexcept
{
    static const RichEditModule s_richEdit;
    INITCOMMONCONTROLSEX icc{ sizeof(icc), ICC_LISTVIEW_CLASSES };
    const bool bControls = ::InitCommonControlsEx(&icc) != FALSE;
    return static_cast<bool>(s_richEdit.hModule) && bControls;
}
