// The one implementation of ZTSTD::File.
#pragma once

#include <windows.h>

#include "std/base/ztuniquefailfast.h"
#include "std/io/ztfile.h"

namespace ZTSTD {

inline const HANDLE c_invalid_fhandle_t = INVALID_HANDLE_VALUE;

// What FileCreate2's codes ask of CreateFileW.
struct Win32FileCodes {
    DWORD dwCreation = 0;
    DWORD dwAccess = 0;
    DWORD dwFlags = 0;
    bool bReadOnly = false;  // no write access: the access-denied probe's view
};
// Raises 1187 naming "dwCreation" or "dwAccess" for a code outside the tables.
Win32FileCodes TranslateFileCodes(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, bool bUnitTestMode);

class FileImpl : public File {
public:
    FileImpl(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, const wchar_t* szwName);
    FileImpl(const FileImpl&) = delete;
    FileImpl& operator=(const FileImpl&) = delete;

    void Open(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, bool bCloudCheck);

    uint32_t Read(void* pBuffer, uint32_t dwBuffer) override;
    uint32_t Write(const void* pBuffer, uint32_t dwBuffer) override;
    uint64_t Seek(int64_t nDistance, uint32_t dwMethod) override;
    uint64_t GetSize() override;
    std::wstring GetFileName() override;
    void Map(uint32_t dwAccess, uint64_t nOffset, uint32_t nSize, FileMapping** ppMapping) override;
    void SetEOF(int64_t nSize) override;
    bool Flush(bool bThrow) override;

protected:
    ~FileImpl() override;

private:
    // Through ZTSTD_FILE_ASSERT_OPEN, which names the caller's position.
    void AssertOpen(const char* szFile, int nLine) const;
    // Inside catch: traces the error as caught naming szFunction, gives it
    // template 2 with the file name and raises it again.
    [[noreturn]] void RethrowIoError(const char* szFunction, const char* szFile, int nLine) const;
    // Read and Write: one set of checks and one error path around the call.
    template <class Buffer, class Call>
    uint32_t Transfer(Buffer pBuffer, uint32_t dwBuffer, const char* szFunction, Call call);

    int32_t m_dwCreation;
    int32_t m_dwAccess;
    int32_t m_dwFlags;
    UniqueFileHandleFailFast m_hFile;  // c_invalid_fhandle_t while closed
    std::wstring m_wstrName;
    std::wstring m_wstrOpenedPath;
};

}  // namespace ZTSTD

// For the members of FileImpl only.
#define ZTSTD_FILE_ASSERT_OPEN() AssertOpen(__FILE__, __LINE__)
#define ZTSTD_FILE_RETHROW_CAUGHT(function) RethrowIoError((function), __FILE__, __LINE__)
