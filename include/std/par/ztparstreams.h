// The streams the stored forms of the container are written to and read
// from: a chunked memory writer, a memory reader and a file reader.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "std/base/cpointer.h"
#include "std/memory/ztautoclear.h"
#include "std/memory/ztmemchunk.h"
#include "std/par/ztparser.h"

namespace ZTSTD {
class File;
}

namespace ZTPAR {

// Collects the bytes in chunks of at least 16 KiB and never moves them until
// they are copied out into one block.
class CMemoryWriteStream : public WriteStream {
public:
    // With bWipe every filled chunk is zeroed when the stream lets it go.
    explicit CMemoryWriteStream(bool bWipe = false);
    CMemoryWriteStream(const CMemoryWriteStream&) = delete;
    CMemoryWriteStream& operator=(const CMemoryWriteStream&) = delete;
    ~CMemoryWriteStream() override;

    void Write(const void* pData, uint32_t nSize) override;
    uint32_t GetLength() const { return m_nLength; }
    // nBuffer must be the total length ("ZTSTD" 1198 otherwise).
    void CopyTo(void* pBuffer, uint32_t nBuffer) const;
    // The size of each chunk in order, the one being filled last.
    std::vector<size_t> GetChunkSizes() const;

private:
    ZTSTD::CPointer<ZTSTD::MemoryChunk2> m_pCurrentChunk;
    size_t m_nCurrentChunk = 0;
    std::vector<ZTSTD::MemoryChunk2*> m_vecChunks;
    std::vector<std::shared_ptr<ZTCSPWD::AutoClear>> m_vecWipers;
    uint32_t m_nLength = 0;
    bool m_bWipe;
};

// Reads a block it does not own.
class CMemoryReadStream : public ReadStream {
public:
    CMemoryReadStream(const void* pData, uint32_t nSize) : m_pData(static_cast<const unsigned char*>(pData)), m_nSize(nSize) {}
    uint32_t Read(void* pBuffer, uint32_t nSize) override;
    bool GetBuffer(const void** ppData, uint32_t* pnSize) override;

private:
    const unsigned char* m_pData;
    uint32_t m_nSize;
    uint32_t m_nPos = 0;
};

// Reads an open file; holds one reference to it.
class CFileReadStream : public ReadStream {
public:
    explicit CFileReadStream(ZTSTD::File* pFile);
    ~CFileReadStream() override;
    uint32_t Read(void* pBuffer, uint32_t nSize) override;
    bool GetBuffer(const void** ppData, uint32_t* pnSize) override;
    ZTSTD::File* GetFile() const { return m_pFile; }

private:
    ZTSTD::File* m_pFile;
};

}  // namespace ZTPAR
