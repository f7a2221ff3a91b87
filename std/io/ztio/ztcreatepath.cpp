/*
 * Makes sure that a folder exists, creating missing parents on the way. ZTSTD_CreatePath3 tests
 * the full path, then tries to create it directly, and only if that fails hands the prefixes from
 * CreatePathPrefixes, shortest first, to CreatePrefix. A folder that appears in between, made by
 * another process for example, counts as success, but a plain file in the way is an error. Folders
 * created before a later prefix fails are not removed.
 */
#include "std/io/ztio/ztcreatepath.h"

#include <windows.h>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/io/ztfsops.h"
#include "std/io/ztio/ztioparams.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/trc/trace.h"

namespace {

constexpr char kFunction[] = "ZTSTD_CreatePath3";
constexpr int kNotADirectory = 1210;

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// INVALID_FILE_ATTRIBUTES has all bits set and would pass as a folder, so callers rule it out
// first. A reparse point is accepted without looking at what it leads to.
bool IsFolder(DWORD dwAttributes) {
    return (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

DWORD TracedAttributes(const std::wstring& wstrPath) {
    const DWORD dwAttributes = GetFileAttributesW(wstrPath.c_str());
    // Read before the trace call, which could overwrite the last error, and only after a failure,
    // since a successful call need not reset it.
    const DWORD dwError = dwAttributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: GetFileAttributesW(%ls) returned 0x%X (code %u)", kFunction,
                    wstrPath.c_str(), dwAttributes, dwError);
    return dwAttributes;
}

[[noreturn]] void RaiseNotADirectory(const char* szFile, int nLine) {
    ZTERR_THROW_AT(szFile, nLine, L"ZTSTD", kNotADirectory, nullptr);
}
// A macro, so that __FILE__ and __LINE__ name the check that failed and not the helper.
#define RAISE_NOT_A_DIRECTORY() RaiseNotADirectory(__FILE__, __LINE__)

// One CreateDirectoryW, no retries: 0 or its error.
DWORD CreateDirLL(const wchar_t* szwDir) {
    if (!szwDir || !*szwDir)
        ZTSTD_THROW_BAD_PARAM("szwDir");
    const DWORD dwResult = CreateDirectoryW(szwDir, nullptr) ? ERROR_SUCCESS : GetLastError();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs(szwDir='%ls', bFailIfAccessIsDenied=%u) returns 0x%X", "CreateDirLL", szwDir,
                    1u, dwResult);
    return dwResult;
}

void CreatePrefix(const std::wstring& wstrPrefix) {
    // Tested before it is created, because creating an existing parent can fail with another code
    // than ERROR_ALREADY_EXISTS: a drive root, for instance, may answer access denied.
    const DWORD dwAttributes = TracedAttributes(wstrPrefix);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES) {
        if (!IsFolder(dwAttributes))
            RAISE_NOT_A_DIRECTORY();
        return;
    }
    const DWORD dwResult = CreateDirLL(wstrPrefix.c_str());
    // ERROR_ALREADY_EXISTS means that somebody else made the name after the test above. If that
    // was a file, the create of the next longer prefix fails.
    if (dwResult == ERROR_SUCCESS || dwResult == ERROR_ALREADY_EXISTS)
        return;
    ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: Failed to create directory '%ls' with code %u", kFunction,
                    wstrPrefix.c_str(), dwResult);
    ZTSTD_THROW_WIN32(dwResult);
}

}  // namespace

// For C:\a\b the separator at 2 follows the colon and is skipped, the one at 4 counts, and the end
// adds 6, so the result is 4 and 6: C:\a and C:\a\b. For \\s\h\a the separators at 3 and 5 close
// server and share, which leaves only the end, 7.
std::vector<size_t> ZTSTD_IO::CreatePathPrefixes(const std::wstring& wstrPath) {
    std::vector<size_t> vecEnds;
    const bool bNetwork = wstrPath.size() >= 2 && IsSeparator(wstrPath[0]) && IsSeparator(wstrPath[1]);
    // Separators still to pass over before prefixes count: the server's end
    // and the share's end.
    int nUnitSeparators = bNetwork ? 2 : 0;
    for (size_t i = 0; i < wstrPath.size(); ++i) {
        if (!IsSeparator(wstrPath[i]) || i == 0)
            continue;
        const wchar_t chBefore = wstrPath[i - 1];
        if (IsSeparator(chBefore))
            continue;
        if (nUnitSeparators > 0) {
            --nUnitSeparators;
            continue;
        }
        if (chBefore == L':')
            continue;
        vecEnds.push_back(i);
    }
    // A path ending in a separator had its last prefix added in the loop. \\s\h ends with one unit
    // separator still to pass, so it yields no prefix at all.
    if (nUnitSeparators == 0 && !wstrPath.empty() && !IsSeparator(wstrPath.back()))
        vecEnds.push_back(wstrPath.size());
    return vecEnds;
}

void ZTSTD_CreatePath3(const wchar_t* szwFullPath, bool /*bCloudCheck*/) {
    ZTSTD_IO_CHECK_PATH(szwFullPath);
    try {
        ZTSTDTRC::Trace(3, L"ZTSTD", L"%hs('%ls')", kFunction, szwFullPath);
        const std::wstring wstrPath = szwFullPath;
        DWORD dwAttributes = TracedAttributes(wstrPath);
        // An existing file is no folder: saying success would leave none there.
        if (dwAttributes != INVALID_FILE_ATTRIBUTES) {
            if (IsFolder(dwAttributes))
                return;
            RAISE_NOT_A_DIRECTORY();
        }
        // The short way when only the last folder is missing. Any error except
        // ERROR_ALREADY_EXISTS leads to the walk below, which then raises its own error if a
        // prefix fails.
        const DWORD dwResult = CreateDirLL(szwFullPath);
        if (dwResult == ERROR_SUCCESS)
            return;
        if (dwResult == ERROR_ALREADY_EXISTS) {
            // The name appeared between the test and the create, so its kind is checked again. If
            // the attributes cannot be read now, the create's answer stands and the call succeeds.
            dwAttributes = TracedAttributes(wstrPath);
            if (dwAttributes != INVALID_FILE_ATTRIBUTES && !IsFolder(dwAttributes))
                RAISE_NOT_A_DIRECTORY();
            return;
        }
        const std::vector<size_t> vecEnds = ZTSTD_IO::CreatePathPrefixes(wstrPath);
        // A bare server name has nothing to walk: the create's own error stands.
        if (vecEnds.empty())
            ZTSTD_THROW_WIN32(dwResult);
        for (size_t nEnd : vecEnds)
            CreatePrefix(wstrPath.substr(0, nEnd));
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT(kFunction, 3, szwFullPath, nullptr);
    }
}
