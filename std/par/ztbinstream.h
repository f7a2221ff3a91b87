// The buffered streams every byte of a stored container passes through: the
// writer buffers, feeds the CRC and deflates on request; the reader fills
// its buffer, feeds the CRC with what was consumed and inflates on its own
// when the input starts with "ZLIB".
#pragma once

#include <zlib.h>

#include <boost/crc.hpp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "std/par/ztparser.h"

namespace ZTPAR {

using CrcState = boost::crc_32_type;

// A CRC state when the caller asked for the sum, else none.
std::unique_ptr<CrcState> NewCrcStateIf(bool bWanted);

inline constexpr char kZlibPrefix[4] = {'Z', 'L', 'I', 'B'};

// Ends the zlib stream (a no-op when its set-up failed) and frees it.
struct DeflateEnd {
    void operator()(z_stream* p) const noexcept;
};
struct InflateEnd {
    void operator()(z_stream* p) const noexcept;
};

class CBinWriter {
public:
    // nBufferSize -1 means 65536; 1024 or less becomes 1024.
    CBinWriter(WriteStream* pStream, uint32_t dwFlags, CrcState* pCrc, int nBufferSize);
    CBinWriter(const CBinWriter&) = delete;
    CBinWriter& operator=(const CBinWriter&) = delete;
    ~CBinWriter();

    void Write(const void* pData, size_t n) {
        if (n <= m_nBufferSize - m_nFill) {
            std::memcpy(m_pBuffer.get() + m_nFill, pData, n);
            m_nFill += n;
            return;
        }
        WriteSpilling(static_cast<const unsigned char*>(pData), n);
    }
    template <class T>
    void WriteField(T value) {
        Write(&value, sizeof(value));
    }

    // Empties the buffer; bFinish ends the deflate stream.
    void Flush(bool bFinish);

    size_t GetBufferSize() const { return m_nBufferSize; }

private:
    void WriteSpilling(const unsigned char* pData, size_t n);
    void Deflate(bool bFinish);

    uint32_t m_dwFlags;
    std::unique_ptr<unsigned char[]> m_pBuffer;
    size_t m_nBufferSize;
    size_t m_nFill = 0;
    WriteStream* m_pStream;
    CrcState* m_pCrc;
    std::unique_ptr<z_stream, DeflateEnd> m_pDeflate;
    std::vector<unsigned char> m_vecCompressed;
    bool m_bWipe;
};

class CBinReader {
public:
    // nCountLimit applies to plain input; compressed input raises it.
    CBinReader(ReadStream* pStream, CrcState* pCrc, size_t nBufferSize, uint32_t nCountLimit, uint32_t nSizeHint);
    CBinReader(const CBinReader&) = delete;
    CBinReader& operator=(const CBinReader&) = delete;
    ~CBinReader();

    // Reading past the end of the input raises "ZTSTD" 1192.
    void Read(void* pDest, size_t n) {
        if (n <= m_nFill - m_nPos) {
            std::memcpy(pDest, m_pBuffer.get() + m_nPos, n);
            m_nPos += n;
            return;
        }
        ReadRefilling(static_cast<unsigned char*>(pDest), n);
    }
    template <class T>
    T ReadField() {
        T value;
        Read(&value, sizeof(value));
        return value;
    }
    // Up to n bytes, fewer only at the end of the input (no error there).
    size_t ReadSome(void* pDest, size_t n);
    void PutBack(size_t nBytesToUnRead);
    void FillBuffer();
    // Feeds the CRC with the bytes consumed since the last fill.
    void FeedConsumed();

    uint32_t GetCountLimit() const { return m_pInflate ? kCompressedCountLimit : m_nCountLimit; }
    bool IsCompressed() const { return m_pInflate != nullptr; }

    static constexpr uint32_t kCompressedCountLimit = 0x0FFFFFFF;

private:
    void ReadRefilling(unsigned char* pDest, size_t n);
    void StartInflate();
    void Inflate();

    std::unique_ptr<unsigned char[]> m_pBuffer;
    size_t m_nBufferSize;
    size_t m_nFill = 0;
    size_t m_nPos = 0;
    ReadStream* m_pStream;
    bool m_bEndOfInput = false;
    CrcState* m_pCrc;
    uint32_t m_nCountLimit;
    uint32_t m_nSizeHint;
    std::unique_ptr<z_stream, InflateEnd> m_pInflate;
    std::vector<unsigned char> m_vecCompressed;
    bool m_bFirstFill = true;
    bool m_bOutputRoomLeft = true;
};

}  // namespace ZTPAR
