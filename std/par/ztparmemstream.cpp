/*
 * Provides a write stream that collects data in a list of memory chunks and a read stream over a
 * caller's block. Written bytes fill the current chunk; once it is full and more data arrives, it
 * moves to the list and a new one is started. Reading the result back with CopyTo therefore joins
 * the full chunks and then the used part of the current one.
 */
#include <algorithm>
#include <cstring>

#include "std/base/fatal.h"
#include "std/par/ztparstreams.h"

namespace ZTPAR {

namespace {
constexpr size_t kMinChunkSize = 16384;
}  // namespace

CMemoryWriteStream::CMemoryWriteStream(bool bWipe) : m_bWipe(bWipe) { m_vecChunks.reserve(100); }

CMemoryWriteStream::~CMemoryWriteStream() {
    // The wipers zero their chunks as they drop the last reference.
    m_vecWipers.clear();
    for (ZTSTD::MemoryChunk2* pChunk : m_vecChunks)
        pChunk->Release();
}

void CMemoryWriteStream::Write(const void* pData, uint32_t nSize) {
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    while (nSize > 0) {
        if (!m_pCurrentChunk) {
            // A large remainder gets a chunk big enough for all of it, while small writes share
            // one of at least 16384 bytes.
            ZTSTD_AllocMemoryChunkEx(std::max<size_t>(nSize, kMinChunkSize), &m_pCurrentChunk);
            m_nCurrentChunk = 0;
        }
        const size_t nChunkSize = m_pCurrentChunk->GetDataSize();
        if (!(nChunkSize >= m_nCurrentChunk))
            ZTSTD_THROW_ASSERTION("c_nBufferSize >= m_nCurrentChunk");
        const size_t nPart = std::min<size_t>(nSize, nChunkSize - m_nCurrentChunk);
        // With a 16384-byte chunk holding 10000 bytes, a write of 10000 puts 6384 here and the
        // other 3616 into the next chunk.
        if (nPart > 0) {
            std::memcpy(static_cast<unsigned char*>(m_pCurrentChunk->GetDataPtr()) + m_nCurrentChunk, pBytes, nPart);
            m_nCurrentChunk += nPart;
            m_nLength += static_cast<uint32_t>(nPart);
            pBytes += nPart;
            nSize -= static_cast<uint32_t>(nPart);
            continue;
        }
        if (!m_pCurrentChunk)
            ZTSTD_THROW_ASSERTION("m_pCurrentChunk");
        if (m_bWipe)
            m_vecWipers.push_back(std::make_shared<ZTCSPWD::AutoClear>(m_pCurrentChunk.Get()));
        // The list takes over the reference, and the emptied holder makes the next turn allocate.
        m_vecChunks.push_back(m_pCurrentChunk.Detach());
    }
}

// The buffer must be exactly as long as the data; a larger one fails the last check.
void CMemoryWriteStream::CopyTo(void* pBuffer, uint32_t nBuffer) const {
    auto* pDest = static_cast<unsigned char*>(pBuffer);
    size_t nBufferPtr = 0;
    auto copy = [&](ZTSTD::MemoryChunk2* pChunk, size_t nUsed) {
        // Must come before the copy, which would otherwise run past the buffer.
        if (nBufferPtr + nUsed > nBuffer)
            ZTSTD_THROW_ASSERTION("nBufferPtr == nBuffer");
        std::memcpy(pDest + nBufferPtr, pChunk->GetDataPtr(), nUsed);
        nBufferPtr += nUsed;
    };
    for (ZTSTD::MemoryChunk2* pChunk : m_vecChunks)
        copy(pChunk, pChunk->GetDataSize());
    if (m_pCurrentChunk)
        copy(m_pCurrentChunk, m_nCurrentChunk);
    if (!(nBufferPtr == m_nLength))
        ZTSTD_THROW_ASSERTION("nBufferPtr == m_nLength");
    if (!(nBufferPtr == nBuffer))
        ZTSTD_THROW_ASSERTION("nBufferPtr == nBuffer");
}

std::vector<size_t> CMemoryWriteStream::GetChunkSizes() const {
    std::vector<size_t> sizes;
    for (ZTSTD::MemoryChunk2* pChunk : m_vecChunks)
        sizes.push_back(pChunk->GetDataSize());
    if (m_pCurrentChunk)
        sizes.push_back(m_nCurrentChunk);
    return sizes;
}

uint32_t CMemoryReadStream::Read(void* pBuffer, uint32_t nSize) {
    // The position never passes the size, so the subtraction cannot wrap. At the end the result is
    // 0.
    const uint32_t nPart = std::min(nSize, m_nSize - m_nPos);
    std::memcpy(pBuffer, m_pData + m_nPos, nPart);
    m_nPos += nPart;
    return nPart;
}

// Hands out the whole block from its start, whatever Read has already consumed, and does not move
// the position.
bool CMemoryReadStream::GetBuffer(const void** ppData, uint32_t* pnSize) {
    *ppData = m_pData;
    *pnSize = m_nSize;
    return true;
}

}  // namespace ZTPAR
