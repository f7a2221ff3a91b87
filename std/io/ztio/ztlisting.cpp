/*
 * Lists the bare names of the files or subdirectories that match a wildcard mask. The two public
 * functions empty the caller's vector and run ProcessFilesByMask with a functor, which sees each
 * found entry and appends those it accepts. Names keep the order in which Windows delivers them.
 * Finding nothing is a normal result, while other search errors leave through the common rethrow
 * macro.
 */
#include "std/io/ztlisting.h"

#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"

namespace ZTSTD {

namespace {
// Hidden entries are dropped only on request. The public listings pass 0 as flags and therefore
// include them.
bool IsHiddenSkipped(unsigned nFlags, const WIN32_FIND_DATAW& data) {
    return (nFlags & kSkipHidden) && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}
bool IsDirectory(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
}  // namespace

void GfmProcess::operator()(const std::wstring& wstrFolder, const WIN32_FIND_DATAW& data) const {
    if (!CheckFsObjectName(data.cFileName)) {
        ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: Ignoring strange file name '%ls' of parent '%ls'",
                        "ZTSTD::GfmProcess::operator ()", data.cFileName, wstrFolder.c_str());
        return;
    }
    if (IsDirectory(data) || IsHiddenSkipped(m_nFlags, data))
        return;
    // The operator is const yet can append, because m_vecResult refers to the caller's vector.
    m_vecResult.emplace_back(data.cFileName);
}

void GdmProcess::operator()(const std::wstring& wstrFolder, const WIN32_FIND_DATAW& data) const {
    if (!CheckFsObjectName(data.cFileName)) {
        ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: Ignoring strange subdir name '%ls' of parent '%ls'",
                        "ZTSTD::GdmProcess::operator ()", data.cFileName, wstrFolder.c_str());
        return;
    }
    if (!IsDirectory(data) || IsHiddenSkipped(m_nFlags, data))
        return;
    const std::wstring wstrName = data.cFileName;
    // A mask such as * also matches these two entries; a caller descending into the listed folders
    // would otherwise go round in circles.
    if (wstrName == L"." || wstrName == L"..")
        return;
    m_vecResult.push_back(wstrName);
}

template <class TFunctor>
void ProcessFilesByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult, unsigned nFlags) {
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs('%ls')\n", "ZTSTD::ProcessFilesByMask", wstrMask.c_str());
    try {
        std::wstring wstrFolder, wstrName, wstrExtension;
        // Only the folder is used, as the parent shown in the functors' traces: C:\data\*.txt
        // gives C:\data\.
        ZTSTD_SplitPath(wstrMask, wstrFolder, wstrName, wstrExtension);
        const TFunctor functor{vecResult, nFlags};
        WIN32_FIND_DATAW data;
        ZTSTD::UniqueFind hFind(FindFirstFileW(wstrMask.c_str(), &data));
        if (!hFind) {
            // The code is read at once, before another call can replace it. A missing folder
            // reports ERROR_PATH_NOT_FOUND and so throws, unlike a folder without matches.
            const DWORD dwError = GetLastError();
            // No match at all is an empty listing.
            if (dwError != ERROR_SUCCESS && dwError != ERROR_NO_MORE_FILES && dwError != ERROR_FILE_NOT_FOUND)
                ZTSTD_THROW_WIN32(dwError);
            return;
        }
        do {
            functor(wstrFolder, data);
        } while (FindNextFileW(hFind.Get(), &data));
        // FindNextFileW returns false both at the end and on failure, and only the error code
        // tells them apart. On a throw, the names gathered so far stay in the vector.
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_SUCCESS && dwError != ERROR_NO_MORE_FILES)
            ZTSTD_THROW_WIN32(dwError);
    } catch (...) {
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD::ProcessFilesByMask", 3, wstrMask.c_str(), nullptr);
    }
}

// The template's body is visible only here, so a further functor type needs its own instantiation
// line to link.
template void ProcessFilesByMask<GfmProcess>(const std::wstring&, std::vector<std::wstring>&, unsigned);
template void ProcessFilesByMask<GdmProcess>(const std::wstring&, std::vector<std::wstring>&, unsigned);

}  // namespace ZTSTD

namespace {
template <class TFunctor>
void ListByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult) {
    // Clearing keeps the capacity, so a vector reused for several listings is not reallocated by
    // the reserve.
    vecResult.clear();
    if (vecResult.capacity() < 100)
        vecResult.reserve(100);
    ZTSTD::ProcessFilesByMask<TFunctor>(wstrMask, vecResult, 0);
}
}  // namespace

void ZTSTD_GetFilesByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult) {
    ListByMask<ZTSTD::GfmProcess>(wstrMask, vecResult);
}

void ZTSTD_GetDirsByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult) {
    ListByMask<ZTSTD::GdmProcess>(wstrMask, vecResult);
}
