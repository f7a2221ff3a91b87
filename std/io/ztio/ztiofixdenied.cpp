// Tells a passing access denial (another process holds the file) from a
// permanent one, without changing anything on disk.
#include "std/io/ztioretry.h"

#include "std/base/ztuniquefailfast.h"
#include "std/err/errapi.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"
#include "std/win32/ztuuid.h"

namespace {
constexpr char kFunction[] = "ZTSTD_IO::Win32_Fix_ERROR_ACCESS_DENIED";
}  // namespace

void ZTSTD_IO::Win32_Fix_ERROR_ACCESS_DENIED(const std::wstring& wstrName, bool bReadOnly, bool bAsFile) {
    ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: wstrName='%ls', bReadOnly=%u", kFunction, wstrName.c_str(),
                    static_cast<unsigned>(bReadOnly));

    // Opening or deleting a folder as a file is denied on every attempt.
    if (bAsFile) {
        const DWORD dwAttributes = GetFileAttributesW(wstrName.c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: '%ls' is a directory", kFunction, wstrName.c_str());
            ZTSTD_THROW_WIN32_UNMAPPED(ERROR_ACCESS_DENIED);
        }
    }

    std::wstring wstrFolder, wstrBase, wstrExtension;
    ZTSTD_SplitPath(wstrName, wstrFolder, wstrBase, wstrExtension);
    if (GetFileAttributesW(wstrFolder.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_ACCESS_DENIED)
        ZTSTD_THROW_WIN32_UNMAPPED(ERROR_ACCESS_DENIED);

    // A file that cannot be made next to the name says the folder denies us.
    const std::wstring wstrProbe = ZTSTD_PathJoin(wstrFolder, ZTSTD_UuidToString());
    const DWORD dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ZTSTD::UniqueFileHandleFailFast hProbe(
        bReadOnly ? CreateFileW(wstrProbe.c_str(), GENERIC_READ, dwShare, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)
                  : CreateFileW(wstrProbe.c_str(), GENERIC_READ | GENERIC_WRITE, dwShare, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!hProbe && GetLastError() == ERROR_ACCESS_DENIED)
        ZTSTD_THROW_WIN32_UNMAPPED(ERROR_ACCESS_DENIED);
    hProbe.Reset();

    if (!bReadOnly) {
        const DWORD dwAttributes = GetFileAttributesW(wstrName.c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY)) {
            ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: '%ls' has read-only attribute", kFunction, wstrName.c_str());
            ZTSTD_THROW_WIN32_UNMAPPED(ERROR_ACCESS_DENIED);
        }
    }
}
