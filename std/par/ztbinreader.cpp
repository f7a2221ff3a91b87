/*
 * Serves reads from a buffer that is refilled from the stream, either directly or through inflate.
 * The first fill probes the opening bytes and settles which way is used for the reader's whole
 * life. Bytes between the read position and the fill mark are still unread; the CRC takes only
 * those before the position, and always in plain form. Each refill feeds the buffer it replaces,
 * so after the last read FeedConsumed has to be called once more for the rest.
 */
#include <algorithm>
#include <new>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/par/ztbinstream.h"
#include "std/par/ztzlibmem.h"
#include "std/trc/trace.h"

namespace ZTPAR {

namespace {

constexpr size_t kProbeBytes = sizeof(kZlibPrefix);
constexpr size_t kMinCompressedInput = 8192;

}  // namespace

void InflateEnd::operator()(z_stream* p) const noexcept {
    inflateEnd(p);
    delete p;
}

CBinReader::CBinReader(ReadStream* pStream, CrcState* pCrc, size_t nBufferSize, uint32_t nCountLimit,
                       uint32_t nSizeHint)
    : m_nBufferSize(nBufferSize),
      m_pStream(pStream),
      m_pCrc(pCrc),
      m_nCountLimit(nCountLimit),
      m_nSizeHint(nSizeHint) {
    // The probe lands in the buffer even when a hint made it smaller.
    m_pBuffer.reset(new (std::nothrow) unsigned char[std::max(m_nBufferSize, kProbeBytes)]);
    if (!m_pBuffer)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

CBinReader::~CBinReader() = default;

// Copies what is left, refills and goes on. For 10 bytes with 3 left it copies 3, refills and
// copies 7.
void CBinReader::ReadRefilling(unsigned char* pDest, size_t n) {
    for (;;) {
        const size_t nPart = std::min(n, m_nFill - m_nPos);
        std::memcpy(pDest, m_pBuffer.get() + m_nPos, nPart);
        m_nPos += nPart;
        pDest += nPart;
        n -= nPart;
        if (n == 0)
            return;
        // Tested only after the copy, so bytes that came with the final fill are still delivered
        // before the error.
        if (m_bEndOfInput)
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
        FillBuffer();
    }
}

size_t CBinReader::ReadSome(void* pDest, size_t n) {
    auto* p = static_cast<unsigned char*>(pDest);
    size_t nDone = 0;
    for (;;) {
        const size_t nPart = std::min(n - nDone, m_nFill - m_nPos);
        std::memcpy(p + nDone, m_pBuffer.get() + m_nPos, nPart);
        m_nPos += nPart;
        nDone += nPart;
        if (nDone == n || m_bEndOfInput)
            return nDone;
        FillBuffer();
    }
}

// Reaches back only within the current buffer, since a refill restarts the position at 0. Bytes
// put back are not in the CRC yet and count once, when read again.
void CBinReader::PutBack(size_t nBytesToUnRead) {
    if (nBytesToUnRead > m_nPos)
        ZTSTD_THROW_ASSERTION("nBytesToUnRead <= m_nBufferPtr");
    m_nPos -= nBytesToUnRead;
}

// Does not move the position, so a second call without a refill between would count the same bytes
// twice.
void CBinReader::FeedConsumed() {
    if (m_nPos > 0 && m_pCrc && m_nFill > 0)
        m_pCrc->process_bytes(m_pBuffer.get(), m_nPos);
}

void CBinReader::StartInflate() {
    m_pInflate.reset(new (std::nothrow) z_stream{});
    if (!m_pInflate)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    m_pInflate->zalloc = PlainZlibAlloc;
    m_pInflate->zfree = PlainZlibFree;
    try {
        // Negative window bits mean a raw deflate stream without zlib header or trailer, with a 32
        // KB window; the writer sets up the same.
        zlib_chk(inflateInit2(m_pInflate.get(), -15), __LINE__);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(4, L"ZTPAR", "ZTPAR::CBinReader::FillBuffer"));
        // A non-null stream is what marks the input as compressed, so a failed set-up must not
        // leave one behind.
        m_pInflate.reset();
        ZTERR_RethrowError(pError.Detach());
    }
    try {
        m_vecCompressed.resize(std::max(m_nBufferSize, kMinCompressedInput));
    } catch (const std::bad_alloc&) {
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    }
}

// Inflates until some output came or the input ended. New input is read only
// when the last call left room in the output, so it had used all it was given.
void CBinReader::Inflate() {
    z_stream* pZ = m_pInflate.get();
    while (m_nFill == 0 && !m_bEndOfInput) {
        if (m_bFirstFill || m_bOutputRoomLeft) {
            const uint32_t nGot = m_pStream->Read(m_vecCompressed.data(), static_cast<uint32_t>(m_vecCompressed.size()));
            pZ->next_in = m_vecCompressed.data();
            pZ->avail_in = std::min<uint32_t>(nGot, static_cast<uint32_t>(m_vecCompressed.size()));
            // Input that stops before the deflate stream's end mark also lands here; a later read
            // that needs more bytes then raises the corrupt-data error.
            if (nGot == 0)
                m_bEndOfInput = true;
        }
        if (!m_bEndOfInput) {
            pZ->next_out = m_pBuffer.get();
            pZ->avail_out = static_cast<uInt>(m_nBufferSize);
            const int nResult = inflate(pZ, Z_NO_FLUSH);
            // The final call can still deliver output, so the fill below is set even though the
            // end is reached.
            if (nResult == Z_STREAM_END)
                m_bEndOfInput = true;
            zlib_chk(nResult, __LINE__);
            const size_t nHave = m_nBufferSize - pZ->avail_out;
            if (nHave == 0)
                ZTSTDTRC::Trace(5, L"ZTPAR", L"%hs:  0 == have, %hs@%d", "ZTPAR::CBinReader::FillBuffer", __FILE__,
                                __LINE__);
            m_nFill = nHave;
            // A completely filled output may mean inflate holds more, so the next call continues
            // with the old input before reading any new.
            m_bOutputRoomLeft = pZ->avail_out != 0;
        }
        m_nPos = 0;
    }
}

void CBinReader::FillBuffer() {
    // Must come before the resets, which lose the count of consumed bytes.
    FeedConsumed();
    m_nFill = 0;
    m_nPos = 0;
    if (m_bFirstFill) {
        unsigned char achProbe[kProbeBytes];
        const uint32_t nGot = m_pStream->Read(achProbe, sizeof(achProbe));
        if (nGot == sizeof(achProbe) && std::memcmp(achProbe, kZlibPrefix, sizeof(achProbe)) == 0) {
            StartInflate();
        } else {
            m_nFill = std::min<size_t>(nGot, sizeof(achProbe));
            // Without the prefix the probed bytes are ordinary data and open the buffer; with a
            // 65536-byte buffer, 65532 more are asked for below.
            std::memcpy(m_pBuffer.get(), achProbe, m_nFill);
        }
    }
    if (m_pInflate) {
        Inflate();
    } else {
        const size_t nRoom = m_nBufferSize > m_nFill ? m_nBufferSize - m_nFill : 0;
        const uint32_t nGot = nRoom ? m_pStream->Read(m_pBuffer.get() + m_nFill, static_cast<uint32_t>(nRoom)) : 0;
        m_nFill += nGot;
        m_nPos = 0;
        // A short fill is taken as the end of the input, so the stream may return less than asked
        // only when it has no more.
        m_bEndOfInput = m_nBufferSize == 0 || m_nFill < m_nBufferSize;
    }
    // A stream that claims more bytes than were asked for would push the fill mark past the
    // buffer.
    if (m_nFill > m_nBufferSize)
        ZTSTD_THROW_ASSERTION("m_nBufferSize <= m_nBuffer");
    m_bFirstFill = false;
}

}  // namespace ZTPAR
