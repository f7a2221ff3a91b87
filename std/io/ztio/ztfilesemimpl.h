// The plain lock-file semaphore behind the factories.
#pragma once

#include <windows.h>

#include <string>

#include "std/base/ztuniquefailfast.h"
#include "std/io/ztfilesem.h"

namespace ZTSTD {

// A lock file handle that cannot be closed is a broken handle.
using UniqueLockFile = UniqueHandleFailFast;

// One object stands for one holder, not one per thread. The protected destructor keeps outside
// code from deleting it directly; the factories create it wrapped in RcClassImpl.
class CFileSemaphoreNoReadLock : public FileSemaphoreNoReadLock, public FileSemaphoreNoReadLock2 {
public:
    CFileSemaphoreNoReadLock(const std::wstring& wstrName, bool bNeverMirror);

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    void Enter(bool bShared, long lTimeout) override;
    void Leave() override;
    void EnterForDelete(long lTimeout) override;
    // Gives the path really locked, which differs from the requested name when mirrored. The
    // pointer lasts as long as the object.
    const wchar_t* GetFileName() override { return m_mirror.wstrPath.c_str(); }
    long GetLockMode() override;
    void Enter2(bool bShared, long lTimeout, bool bFailIfSuspended) override;

protected:
    ~CFileSemaphoreNoReadLock() override;

private:
    void EnterI(bool bShared, long lTimeout, bool bFailIfSuspended);
    void SaveMirroredPathToFile(HANDLE hFile);
    void CheckNotHeld() const;

    UniqueLockFile m_hFile;
    std::wstring m_wstrName;
    ZTSTD_IO::MirrorPath m_mirror;
    // -1 when not held, 0 when exclusive, 1 when shared; set and cleared together with m_hFile.
    long m_nReadOnly = -1;
};

}  // namespace ZTSTD
