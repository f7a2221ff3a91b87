// The smart file lock behind ZTSTD_CreateSmartFileLock.
#pragma once

#include <atomic>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztuniquefailfast.h"
#include "std/io/ztsmartlock.h"

namespace ZTSTD {

class SmartFileLockImp : public SmartFileLock {
public:
    explicit SmartFileLockImp(const wchar_t* szwName);

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    void Lock(bool bExclusive, long lTimeout) override;
    void Unlock() override;
    long GetExclusiveState() override { return m_nExclusiveState.load(); }

    // The open of one attempt loop: GENERIC_WRITE, write-through without
    // buffering; errors 5 and 32 are retried until the time-out.
    static void CreateFileNonCached(const std::wstring& wstrPath, bool bShared, UniqueHandleFailFast& hResultFile,
                                    long lTimeout);

protected:
    ~SmartFileLockImp() override;

private:
    void LockInternal(bool bExclusive, long lTimeout);
    void CloseFileDescriptor();

    std::wstring m_wstrName;
    std::atomic<long> m_nExclusiveState{-1};
    UniqueHandleFailFast m_hFile;
    CPointer<CriticalSection> m_pCs;
};

}  // namespace ZTSTD
