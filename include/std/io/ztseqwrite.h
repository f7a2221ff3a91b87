// A sequential write stream over a raw file handle, a fixed-size buffer in
// front of it, and the lock-path record written through them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/base/ztnoncopyable.h"
#include "std/memory/ztguardbuf.h"

namespace ZTSTDSTM {

class SeqWriteStream : public ZTSTD::ZTBaseQI {
public:
    virtual void Write(uint32_t nSize, const void* pData) = 0;
};

}  // namespace ZTSTDSTM

namespace ZTSTD {

// Over a handle it does not own; lives on its user's stack as
// StackRcClassImpl<Win32_SeqWriteSimplestFileStreamImpl> and must not
// outlive the handle.
class Win32_SeqWriteSimplestFileStreamImpl : public ZTSTDSTM::SeqWriteStream {
public:
    explicit Win32_SeqWriteSimplestFileStreamImpl(HANDLE hFile) : m_hFile(hFile) {}

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    // One WriteFile; a failure raises the last error unmapped.
    void Write(uint32_t nSize, const void* pData) override;

private:
    HANDLE m_hFile;
};

// Buffers writes to a stream. The user writes out what is held before
// dropping it: destruction frees the buffer (testing its guard) and drops
// whatever was not handed to the stream.
class WriteBuffer : NonCopyable {
public:
    WriteBuffer(ZTSTDSTM::SeqWriteStream* pWriteStream, uint32_t nBuffer);

    // Fills the buffer and hands it whole to the stream each time it is full.
    // nData below 1 writes nothing.
    void Write(int64_t nData, const void* pData);
    // Hands what is held to the stream.
    void WriteOut();
    uint32_t GetHeld() const { return static_cast<uint32_t>(m_nBufferPtr); }

private:
    CPointer<ZTSTDSTM::SeqWriteStream> m_pStream;
    ByteBuffer m_buffer;
    int64_t m_nBufferPtr = 0;
};

}  // namespace ZTSTD

namespace ZTSTD_IO {

constexpr uint32_t kLockPathMagic = 0x6E08C587;

// Marker, length of the text, the text, the checksum: each through a 512-byte
// buffer, then the rest written out. Positioning and truncating the file is
// the caller's.
void WriteLockPathRecord(ZTSTDSTM::SeqWriteStream* pStream, uint32_t nCrc, const std::string& strText);

}  // namespace ZTSTD_IO
