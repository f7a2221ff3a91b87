/*
 * Deletes a file or a whole folder tree without recursion. The walk keeps a stack with one entry
 * for each open folder level, deletes files as it meets them and removes a folder once its listing
 * is exhausted, so children go before their parents. The step for an entry is chosen from its
 * attributes, while the deleting itself is passed in as two functions: a strict pair, or a pair
 * that traces failures and goes on. The guarded entry adds a check for unit-test mode and then
 * deletes strictly.
 */
#include "std/io/ztdeletepath.h"

#include <vector>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/ztbase.h"
#include "std/base/ztmodes.h"
#include "std/base/ztunique.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztfsops.h"
#include "std/io/ztioretry.h"
#include "std/io/ztpath.h"
#include "std/io/zttmppath.h"
#include "std/trc/trace.h"

namespace {

constexpr char kDoDeletePath[] = "ZTSTD::DoDeletePath";

// One folder level of the walk: its open search and the current entry.
class delpath_data_t : public ZTSTD::ZTBase {
public:
    explicit delpath_data_t(const std::wstring& wstrPath) : m_wstrPath(wstrPath) {}

    // Empty until the first entry is read, which tells NextEntry whether to open the search or
    // continue it.
    ZTSTD::UniqueFind m_hFind;
    std::wstring m_wstrPath;
    WIN32_FIND_DATAW m_data = {};
};
using Level = ZTSTD::CPointer<delpath_data_t>;

Level NewLevel(const std::wstring& wstrPath) { return Level(new ZTSTD::ZTBaseImpl<delpath_data_t>(wstrPath)); }

// DeleteFileW refuses a read-only file, so that one bit is dropped: 0x21 becomes 0x20. A failure
// throws and ends the walk, even a best-effort one.
void ClearReadOnly(const std::wstring& wstrPath, DWORD dwAttributes) {
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesW(wstrPath.c_str(), dwAttributes & ~FILE_ATTRIBUTE_READONLY))
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
}

// Reads the next entry of the top level; false when the level is done.
bool NextEntry(delpath_data_t& level) {
    if (!level.m_hFind) {
        // Opening the search already delivers the first entry, so it is returned at once; going on
        // to FindNextFileW would skip it.
        level.m_hFind.Reset(FindFirstFileW(ZTSTD_PathJoin(level.m_wstrPath, L"*").c_str(), &level.m_data));
        if (!level.m_hFind)
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
        return true;
    }
    if (FindNextFileW(level.m_hFind.Get(), &level.m_data))
        return true;
    // Only this code means the end of the listing. Any other error throws, so a partly read folder
    // is not taken for a finished one.
    if (GetLastError() != ERROR_NO_MORE_FILES)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    return false;
}

// Entering "." would walk the same folder again without end, and ".." would climb out of the tree.
// A name such as ".git" fails both tests and is deleted normally.
bool IsDotEntry(const wchar_t* szwName) {
    return szwName[0] == L'.' && (szwName[1] == 0 || (szwName[1] == L'.' && szwName[2] == 0));
}

// One plain call; a failure is traced and the walk goes on.
void BestEffort(const char* szName, const wchar_t* szwFormat, const std::wstring& wstrPath, BOOL (*pCall)(LPCWSTR)) {
    ZTSTDTRC::Trace(4, L"ZTSTD", szwFormat, wstrPath.c_str());
    try {
        if (!pCall(wstrPath.c_str()))
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    }
    // A file that could not be deleted makes the later removal of its folder fail as well, which
    // ends up here too.
    ZTSTD_CATCH_TRACE_TWICE(2, L"ZTSTD", szName)
}

void oFileFunctor(const std::wstring& wstrPath) {
    BestEffort("oFileFunctor", L"oFileFunctor: '%ls'", wstrPath, [](LPCWSTR szw) { return DeleteFileW(szw); });
}

void oDirFunctor(const std::wstring& wstrPath) {
    BestEffort("oDirFunctor", L"oDirFunctor: '%ls'", wstrPath, [](LPCWSTR szw) { return RemoveDirectoryW(szw); });
}

void StrictFile(const std::wstring& wstrPath) { ZTSTD_Unlink3(wstrPath.c_str(), true, true); }
void StrictDir(const std::wstring& wstrPath) { ZTSTD_RemoveDirectory(wstrPath.c_str()); }

// Drops one trailing separator.
std::wstring ForComparison(const wchar_t* szwPath) {
    // GetTempPathW returns its path with a trailing backslash, so without the trimming "C:\Temp"
    // would not match "C:\Temp\". Null and empty input both give an empty string.
    std::wstring wstr = szwPath && *szwPath ? ZTSTD_IO::NormalizePath(szwPath) : std::wstring();
    if (!wstr.empty() && (wstr.back() == L'\\' || wstr.back() == L'/'))
        wstr.pop_back();
    return wstr;
}

}  // namespace

// The link test comes first so that a folder link is removed itself and its target's contents
// stay: 0x410 gives RemoveFolderLink, while a plain folder, 0x10, gives EnterFolder.
ZTSTD::DeleteStep ZTSTD::DeleteStepFor(DWORD dwAttributes) {
    const bool bFolder = (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return bFolder ? DeleteStep::RemoveFolderLink : DeleteStep::DeleteFile;
    return bFolder ? DeleteStep::EnterFolder : DeleteStep::DeleteFile;
}

// Returns false only when the root does not exist; other errors are traced and rethrown. True
// means the walk finished, so with functions that swallow failures some entries may remain.
bool ZTSTD::DeletePath(const std::wstring& wstrRoot, const DeleteFunctor& fileFn, const DeleteFunctor& dirFn) {
    std::vector<Level> vecStack;
    try {
        const DWORD dwAttributes = GetFileAttributesW(wstrRoot.c_str());
        if (dwAttributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD dwError = GetLastError();
            if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
                return false;
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
        }
        ClearReadOnly(wstrRoot, dwAttributes);
        switch (DeleteStepFor(dwAttributes)) {
            case DeleteStep::DeleteFile: fileFn(wstrRoot); return true;
            case DeleteStep::RemoveFolderLink: dirFn(wstrRoot); return true;
            case DeleteStep::EnterFolder: break;
        }
        vecStack.push_back(NewLevel(wstrRoot));
        while (!vecStack.empty()) {
            delpath_data_t& top = *vecStack.back();
            if (!NextEntry(top)) {
                // Copied because pop_back releases the level and its path with it. That also
                // closes the level's search, which has to happen before the folder can go.
                const std::wstring wstrFolder = top.m_wstrPath;
                vecStack.pop_back();
                dirFn(wstrFolder);
                continue;
            }
            if (IsDotEntry(top.m_data.cFileName))
                continue;
            const std::wstring wstrChild = ZTSTD_PathJoin(top.m_wstrPath, top.m_data.cFileName);
            // The listing already carries the attributes, so no second query is needed for each
            // child.
            const DWORD dwChild = top.m_data.dwFileAttributes;
            ClearReadOnly(wstrChild, dwChild);
            switch (DeleteStepFor(dwChild)) {
                case DeleteStep::DeleteFile: fileFn(wstrChild); break;
                case DeleteStep::RemoveFolderLink: dirFn(wstrChild); break;
                // The next turn reads from the child; the parent's search stays open and resumes
                // where it stopped once the child is removed.
                case DeleteStep::EnterFolder: vecStack.push_back(NewLevel(wstrChild)); break;
            }
        }
        return true;
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD::DeletePath");
        ZTERR_TRACE_CAUGHT(3, pError, L"ZTSTD", "ZTSTD::DeletePath");
        ZTSTD_SetIoErrorLocalization(pError, 7, wstrRoot.c_str());
        // Closes the searches still open before the error leaves, after the root path has been
        // attached to it.
        vecStack.clear();
        ZTERR_RethrowError(pError);
        throw;
    }
}

bool ZTSTD::DoDeletePath(const wchar_t* szPath, bool bestEffort) {
    if (!szPath || !*szPath)
        ZTSTD_THROW_BAD_PARAM("szPath");
    ZTSTDTRC::Trace(2, L"ZTSTD", L"%hs('%ls', %d)\n", kDoDeletePath, szPath, static_cast<int>(bestEffort));
    // No cloud-file provider is installed and no cloud pattern registered,
    // so a path the classification calls a cloud path cannot arise; it would
    // be deleted as a disk path.
    if (ZTSTD_IO::IsCloudStorageTest())
        ZTSTD_IO::IsCloudPath(szPath);
    const bool bResult = bestEffort ? DeletePath(szPath, oFileFunctor, oDirFunctor)
                                    : DeletePath(szPath, StrictFile, StrictDir);
    ZTSTDTRC::Trace(2, L"ZTSTD", L"%hs('%ls', %d) returns %d", kDoDeletePath, szPath, static_cast<int>(bestEffort),
                    static_cast<int>(bResult));
    return bResult;
}

// Stops the process in unit-test mode when the path is the temporary root or a leading part of it.
// Reading the root goes through GetTmpData, so in that mode the temporary-path module must have
// been initialised first.
void CheckPathToClear(const wchar_t* szPath) {
    if (!ZTSTD_IsUnitTestMode())
        return;
    const std::wstring wstrPath = ForComparison(szPath);
    const std::wstring wstrRoot = ForComparison(ZTSTD::ZTSTDTMP::GetTmpData()->m_wstrSysRoot.c_str());
    // With root "C:\Temp", the path "C:" matches the root's first two characters and goes on to
    // the stop. "C:\Temp\x" is longer than the root, cannot match and returns here.
    if (wstrRoot.compare(0, wstrPath.size(), wstrPath) != 0)
        return;
    ZTSTDTRC::Trace(1, L"ZTSTD", L"CheckPathToClear('%ls') : attempt to clear whole temp folder -- terminating !",
                    ZTSTD_NonNullText(szPath));
    ZTSTD_FatalStopFlushTrace();
}

bool ZTSTD::DeletePathGuarded(const wchar_t* szPath) {
    if (!szPath || !*szPath)
        ZTSTD_THROW_BAD_PARAM("szPath");
    // Has to run before the first deletion, since the walk cannot be undone.
    CheckPathToClear(szPath);
    return DoDeletePath(szPath, false);
}
