/*
 * Splits a path into folder, name and extension, which put together give the path again.
 */
#include "std/io/ztpath.h"

void ZTSTD_SplitPath(const std::wstring& wstrPath, std::wstring& wstrFolder, std::wstring& wstrName,
                     std::wstring& wstrExtension) {
    // The outputs are cleared before the path is read, so none of them may be the path string
    // itself.
    wstrFolder.clear();
    wstrName.clear();
    wstrExtension.clear();

    const size_t nSeparator = wstrPath.find_last_of(L"\\/");
    const size_t nRest = nSeparator == std::wstring::npos ? 0 : nSeparator + 1;
    wstrFolder = wstrPath.substr(0, nRest);
    // In \\server the last part names a machine, not a file.
    if (wstrFolder == L"\\\\" || wstrFolder == L"//") {
        wstrFolder = wstrPath;
        return;
    }

    const std::wstring wstrRest = wstrPath.substr(nRest);
    if (wstrRest == L"." || wstrRest == L"..") {
        wstrFolder = wstrPath;
        return;
    }
    // The last dot decides: a.tar.gz gives a.tar and .gz, while .profile gives an empty name and
    // the extension .profile.
    const size_t nDot = wstrRest.rfind(L'.');
    if (nDot == std::wstring::npos) {
        wstrName = wstrRest;
        return;
    }
    wstrName = wstrRest.substr(0, nDot);
    wstrExtension = wstrRest.substr(nDot);
}
