/*
 * Writes bytes in sequence to a Win32 file, optionally through a buffer that gathers small pieces.
 * WriteBuffer passes full blocks to its stream, which calls WriteFile and throws on failure. The
 * last, partly filled block goes out only with WriteOut, so a writer must finish with that call.
 * WriteLockPathRecord shows the whole sequence.
 */
#include "std/io/ztseqwrite.h"

#include <cstring>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

bool ZTSTD::Win32_SeqWriteSimplestFileStreamImpl::QueryInterface(const char* szInterface, void** ppObject) {
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this,
                                      {{"ZTSTDSTM::SeqWriteStream", static_cast<ZTSTDSTM::SeqWriteStream*>(this)}});
}

void ZTSTD::Win32_SeqWriteSimplestFileStreamImpl::Write(uint32_t nSize, const void* pData) {
    DWORD dwWritten = 0;
    // The count written is not examined: a short write to a local file
    // comes with an error.
    if (!WriteFile(m_hFile, pData, nSize, &dwWritten, nullptr))
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
}

ZTSTD::WriteBuffer::WriteBuffer(ZTSTDSTM::SeqWriteStream* pWriteStream, uint32_t nBuffer) {
    ZTSTD_CHECK_PARAM(pWriteStream);
    // Attach takes over a reference without adding one, so this one is added first and the caller
    // keeps its own.
    pWriteStream->AddRef();
    m_pStream.Attach(pWriteStream);
    if (!m_buffer.Allocate(nBuffer))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

void ZTSTD::WriteBuffer::Write(int64_t nData, const void* pData) {
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    const int64_t nBuffer = m_buffer.GetCount();
    // A size of zero or less writes nothing and never reads pData.
    while (nData >= 1) {
        // With 500 of 512 bytes used, a write of 30 copies 12, sends the full 512 on the next pass
        // and then stores the remaining 18. A buffer that is exactly full waits until more data or
        // WriteOut comes.
        const int64_t nSpaceInBuffer = nBuffer - m_nBufferPtr;
        ZTSTD_ASSERT(nSpaceInBuffer >= 0);
        if (nSpaceInBuffer > 0) {
            if (m_nBufferPtr >= nBuffer)
                ZTSTD_THROW_BAD_PARAM("nIndex");
            const int64_t nCopy = nSpaceInBuffer < nData ? nSpaceInBuffer : nData;
            std::memcpy(m_buffer.Get() + m_nBufferPtr, pBytes, static_cast<size_t>(nCopy));
            m_nBufferPtr += nCopy;
            pBytes += nCopy;
            nData -= nCopy;
            ZTSTD_ASSERT(m_nBufferPtr <= nBuffer);
            ZTSTD_ASSERT(nData >= 0);
        } else {
            m_pStream->Write(static_cast<uint32_t>(nBuffer), m_buffer.Get());
            m_nBufferPtr = 0;
        }
    }
}

void ZTSTD::WriteBuffer::WriteOut() {
    if (m_nBufferPtr > 0)
        m_pStream->Write(static_cast<uint32_t>(m_nBufferPtr), m_buffer.Get());
    // Reset only after the stream has accepted the bytes; if it throws, they remain pending.
    m_nBufferPtr = 0;
}

// The record is magic, text length, text and checksum, with four bytes for each number: a text of
// 10 bytes makes 22. The length counts bytes without a terminator, and nCrc is stored as given.
void ZTSTD_IO::WriteLockPathRecord(ZTSTDSTM::SeqWriteStream* pStream, uint32_t nCrc, const std::string& strText) {
    ZTSTD::WriteBuffer buffer(pStream, 512);
    const uint32_t nMagic = kLockPathMagic;
    const uint32_t nLength = static_cast<uint32_t>(strText.size());
    // The record is little-endian, as this platform is.
    buffer.Write(sizeof(nMagic), &nMagic);
    buffer.Write(sizeof(nLength), &nLength);
    buffer.Write(static_cast<int64_t>(strText.size()), strText.data());
    buffer.Write(sizeof(nCrc), &nCrc);
    // Texts of up to 500 bytes fit the buffer with their 12 bytes of numbers, so the whole record
    // reaches the stream in one write.
    buffer.WriteOut();
}
