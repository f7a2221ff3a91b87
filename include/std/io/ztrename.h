// One rename of a file or folder; the retrying move repeats Do.
#pragma once

#include <windows.h>

class CRenameFileOrDirBase {
public:
    CRenameFileOrDirBase(const wchar_t* szwOldName, const wchar_t* szwNewName, bool bReplaceOnlyFiles,
                         bool bNoWriteThrough)
        : m_szwOldName(szwOldName),
          m_szwNewName(szwNewName),
          m_bReplaceOnlyFiles(bReplaceOnlyFiles),
          m_bNoWriteThrough(bNoWriteThrough) {}

    // One attempt: 0, or the Win32 error that ended it.
    DWORD Do();

private:
    const wchar_t* m_szwOldName;
    const wchar_t* m_szwNewName;
    bool m_bReplaceOnlyFiles;
    bool m_bNoWriteThrough;
    bool m_bSrcAccessibleAtLeastOnce = false;
};
