// Listing a folder by mask: bare names, in the order the system gives them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ZTSTD {

constexpr unsigned kSkipHidden = 0x1;

// Takes files, skips folders and names no file may have.
struct GfmProcess {
    std::vector<std::wstring>& m_vecResult;
    unsigned m_nFlags;
    void operator()(const std::wstring& wstrFolder, const WIN32_FIND_DATAW& data) const;
};

// Takes folders other than "." and "..", skips names no file may have.
struct GdmProcess {
    std::vector<std::wstring>& m_vecResult;
    unsigned m_nFlags;
    void operator()(const std::wstring& wstrFolder, const WIN32_FIND_DATAW& data) const;
};

// Feeds every entry matching wstrMask to TFunctor; no match is no error, a
// missing folder is.
template <class TFunctor>
void ProcessFilesByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult, unsigned nFlags);

}  // namespace ZTSTD

// Hidden entries included.
void ZTSTD_GetFilesByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult);
void ZTSTD_GetDirsByMask(const std::wstring& wstrMask, std::vector<std::wstring>& vecResult);
