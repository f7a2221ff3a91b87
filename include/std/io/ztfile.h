// The framework's file object: one counted object over one Win32 file
// handle, opened with the retrying open. Every failure is raised as a
// framework error carrying a localisation template that names the file.
#pragma once

#include <cstdint>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/memory/ztmemchunk.h"

namespace ZTSTD {

// Creation codes of FileCreate2.
enum : int32_t {
    FILE_OPEN_EXISTING = 1,
    FILE_CREATE_NEW = 2,
    FILE_OPEN_ALWAYS = 3,
    FILE_CREATE_ALWAYS = 4,
    FILE_TRUNCATE_EXISTING = 5,
    FILE_REPLACE = 7,  // as FILE_CREATE_ALWAYS
};

// Access codes: 4 and 8 are ignored.
enum : int32_t {
    FILE_ACCESS_READ = 1,
    FILE_ACCESS_WRITE = 2,
    FILE_ACCESS_READ_WRITE = 3,
};

// Flag bits; others are ignored.
enum : int32_t {
    FILE_FLAG_RANDOM = 0x01,
    FILE_FLAG_SEQUENTIAL = 0x02,
    FILE_FLAG_TEMPORARY = 0x04,
    FILE_FLAG_THROUGH = 0x20,  // not requested in unit-test mode
    FILE_FLAG_ONE_ATTEMPT = 0x80,  // no retries; a failure is raised unmapped
};

// Access codes of File::Map.
enum : uint32_t {
    MAP_READ = 1,
    MAP_WRITE = 3,
    MAP_COPY = 8,
};

// A mapped region of a file; it stays valid after its file is released.
class FileMapping : public DataBlock<ZTBase, uint64_t> {};

class File : public ZTBase {
public:
    // Fewer bytes than asked may come; 0 at the end of the file.
    virtual uint32_t Read(void* pBuffer, uint32_t dwBuffer) = 0;
    virtual uint32_t Write(const void* pBuffer, uint32_t dwBuffer) = 0;
    // method: 0 from the start, 1 from the current position, 2 from the end.
    virtual uint64_t Seek(int64_t nDistance, uint32_t dwMethod) = 0;
    virtual uint64_t GetSize() = 0;
    virtual std::wstring GetFileName() = 0;
    virtual void Map(uint32_t dwAccess, uint64_t nOffset, uint32_t nSize, FileMapping** ppMapping) = 0;
    // Leaves the file pointer at the new end.
    virtual void SetEOF(int64_t nSize) = 0;
    // False only when a flush failed and bThrow is false.
    virtual bool Flush(bool bThrow) = 0;
};

// Opens szwPath; bCloudCheck lets a cloud path reach the cloud hooks.
CPointer<File> FileCreate2(const wchar_t* szwPath, int32_t dwCreation, int32_t dwAccess, int32_t dwFlags,
                           bool bCloudCheck);

}  // namespace ZTSTD

// Opens an existing file for sequential reading; *ppFile must be null and
// receives the caller's reference.
void ZTSTD_OpenFileReadStream(const std::wstring& wstrName, ZTSTD::File** ppFile);
