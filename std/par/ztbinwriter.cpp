/*
 * Collects written bytes in a buffer and passes them on, when it is full or on request, to the
 * stream, deflated or as they are. The CRC is fed at each flush with the plain bytes, so
 * compression does not change the sum. Without a stream the bytes are only summed. The destructor
 * does not flush, so the owner must call Flush at the end, with bFinish set for compressed output.
 */
#include <windows.h>

#include <algorithm>
#include <new>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/par/ztbinstream.h"
#include "std/par/ztzlibmem.h"

namespace ZTPAR {

namespace {

size_t WriterBufferSize(int nBufferSize) {
    if (nBufferSize == -1)
        return 65536;
    return nBufferSize <= 1024 ? 1024 : static_cast<size_t>(nBufferSize);
}

// Takes the line from the caller so that the error names the place where memory ran out.
[[noreturn]] void ThrowOutOfMemory(int nLine) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::OutOfMemory, __FILE__, nLine, nullptr);
}

}  // namespace

void DeflateEnd::operator()(z_stream* p) const noexcept {
    deflateEnd(p);
    delete p;
}

CBinWriter::CBinWriter(WriteStream* pStream, uint32_t dwFlags, CrcState* pCrc, int nBufferSize)
    : m_dwFlags(dwFlags),
      m_nBufferSize(WriterBufferSize(nBufferSize)),
      m_pStream(pStream),
      m_pCrc(pCrc),
      m_bWipe((dwFlags & ZTPAR_SF_SENSITIVE) != 0) {
    m_pBuffer.reset(new (std::nothrow) unsigned char[m_nBufferSize]);
    if (!m_pBuffer)
        ThrowOutOfMemory(__LINE__);
    // Without a deflate object Flush takes the plain path.
    if (!(dwFlags & ZTPAR_SF_COMPRESS))
        return;
    try {
        m_vecCompressed.resize(m_nBufferSize);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(__LINE__);
    }
    m_pDeflate.reset(new (std::nothrow) z_stream{});
    if (!m_pDeflate)
        ThrowOutOfMemory(__LINE__);
    m_pDeflate->zalloc = m_bWipe ? WipingZlibAlloc : PlainZlibAlloc;
    m_pDeflate->zfree = m_bWipe ? WipingZlibFree : PlainZlibFree;
    // Best compression uses level 9 and memory level 9; otherwise the fastest level, 1, with the
    // default memory level 8.
    const bool bBest = (dwFlags & ZTPAR_SF_BEST_COMPRESSION) != 0;
    try {
        zlib_chk(deflateInit2(m_pDeflate.get(), bBest ? 9 : 1, Z_DEFLATED, -15, bBest ? 9 : 8, Z_DEFAULT_STRATEGY),
                 __LINE__);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(4, L"ZTPAR", "ZTPAR::CBinWriter::CBinWriter"));
        m_pDeflate.reset();
        ZTERR_RethrowError(pError.Detach());
    }
    // The prefix is no data: it bypasses the buffer and the CRC.
    if (m_pStream)
        m_pStream->Write(kZlibPrefix, sizeof(kZlibPrefix));
}

CBinWriter::~CBinWriter() {
    // Ended while the writer is still whole; deflateEnd returns its memory through the zfree
    // chosen above.
    m_pDeflate.reset();
    if (m_bWipe && m_pBuffer)
        SecureZeroMemory(m_pBuffer.get(), m_nBufferSize);
}

// With a 1024-byte buffer holding 1000, a write of 2000 copies 24, flushes, copies 1024, flushes
// and keeps the last 952.
void CBinWriter::WriteSpilling(const unsigned char* pData, size_t n) {
    while (n > 0) {
        if (m_nFill == m_nBufferSize)
            Flush(false);
        const size_t nPart = std::min(n, m_nBufferSize - m_nFill);
        std::memcpy(m_pBuffer.get() + m_nFill, pData, nPart);
        m_nFill += nPart;
        pData += nPart;
        n -= nPart;
    }
}

void CBinWriter::Flush(bool bFinish) {
    if (m_pCrc && m_nFill > 0)
        m_pCrc->process_bytes(m_pBuffer.get(), m_nFill);
    // Called even with an empty buffer, because finishing must still write out what deflate holds
    // back. Nothing can be written after that.
    if (m_pDeflate && m_pStream)
        Deflate(bFinish);
    else if (m_pStream && m_nFill > 0)
        m_pStream->Write(m_pBuffer.get(), static_cast<uint32_t>(m_nFill));
    m_nFill = 0;
}

void CBinWriter::Deflate(bool bFinish) {
    z_stream* pZ = m_pDeflate.get();
    pZ->next_in = m_pBuffer.get();
    pZ->avail_in = static_cast<uInt>(m_nFill);
    for (;;) {
        pZ->next_out = m_vecCompressed.data();
        pZ->avail_out = static_cast<uInt>(m_vecCompressed.size());
        const int nResult = deflate(pZ, bFinish ? Z_FINISH : Z_NO_FLUSH);
        zlib_chk(nResult, __LINE__);
        const size_t nHave = m_vecCompressed.size() - pZ->avail_out;
        if (nHave > 0)
            m_pStream->Write(m_vecCompressed.data(), static_cast<uint32_t>(nHave));
        // Output space left over means deflate has used all its input; a full block may hide more,
        // so the loop goes round again.
        if (pZ->avail_out != 0 || nResult == Z_STREAM_END)
            break;
    }
}

}  // namespace ZTPAR
