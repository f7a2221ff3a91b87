// A file in cloud storage is not read in place: a local copy in the temporary
// root is read instead and removed when its reader goes, also when the
// reader's construction fails (this base is then already built).
#pragma once

#include <string>

#include "std/base/ztnoncopyable.h"

namespace ZTIO {

class CloudFileReadWrapper : ZTSTD::NonCopyable {
public:
    // Whether a path lies in cloud storage: the file layer's classification,
    // or what a test decides.
    using CloudTest = bool (*)(const std::wstring& wstrPath);

    // Copies the file when it lies in cloud storage.
    CloudFileReadWrapper(const wchar_t* szwPath, CloudTest pIsInCloud);
    ~CloudFileReadWrapper();

    // The copy when there is one, else the path as given.
    const std::wstring& PathToRead() const { return m_wstrLocalCopy.empty() ? m_wstrPath : m_wstrLocalCopy; }

protected:
    std::wstring m_wstrPath;
    std::wstring m_wstrLocalCopy;  // empty unless the file lies in cloud storage
};

}  // namespace ZTIO
