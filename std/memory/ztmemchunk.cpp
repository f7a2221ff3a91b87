/*
 * Implements resizable byte chunks whose data lies in one malloc block, and the functions that
 * create them. All three creation functions go through NewChunk, which reports a lack of memory as
 * an error and not as null. Each chunk owns its block, keeps its size at or below its capacity,
 * and has a null pointer when its capacity is 0.
 */
#include "std/memory/ztmemchunk.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {

[[noreturn]] void ThrowOutOfMemory(int nLine) {
    ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

using ChunkImpl = ZTSTD::RcClassImpl<ZTSTD::CMemoryChunk>;

ChunkImpl* NewChunk(size_t nSize) {
    // The nothrow form covers the object alone; when the data block can't be had, the constructor
    // throws by itself.
    auto* pChunk = new (std::nothrow) ChunkImpl(nSize);
    if (!pChunk)
        ThrowOutOfMemory(__LINE__);
    return pChunk;
}

}  // namespace

namespace ZTSTD {

// An empty chunk has no block at all (malloc(0) may give null or not).
CMemoryChunk::CMemoryChunk(size_t nSize) {
    if (nSize == 0)
        return;
    m_pData = std::malloc(nSize);
    if (!m_pData)
        ThrowOutOfMemory(__LINE__);
    m_nSize = nSize;
    m_nCapacity = nSize;
}

CMemoryChunk::~CMemoryChunk() { std::free(m_pData); }

void CMemoryChunk::Resize(size_t nSize) {
    // Shrinking can't fail. If realloc gives no block for 100 to 40 bytes, the old block stays
    // with capacity 100 and size 40, and a later Resize(80) still takes this branch.
    if (nSize <= m_nCapacity) {
        // The run-time's realloc to 0 frees the block and answers null.
        if (nSize == 0) {
            std::free(m_pData);
            m_pData = nullptr;
            m_nCapacity = 0;
        } else if (void* pShrunk = std::realloc(m_pData, nSize)) {
            m_pData = pShrunk;
            m_nCapacity = nSize;
        }
        m_nSize = nSize;
        return;
    }
    // The new block is obtained before the old one is touched, so a throw leaves the chunk
    // unchanged. Bytes past the old size are uninitialised.
    void* pNew = std::malloc(nSize);
    if (!pNew)
        ThrowOutOfMemory(__LINE__);
    if (m_nSize)
        std::memcpy(pNew, m_pData, m_nSize);
    std::free(m_pData);
    m_pData = pNew;
    m_nSize = nSize;
    m_nCapacity = nSize;
}

bool CMemoryChunk::QueryInterface(const char* szInterface, void** ppObject) {
    MemoryChunk2* pSelf = this;
    return QueryInterfaceTable(szInterface, ppObject, pSelf, {{"ZTSTD::MemoryChunk2", pSelf}});
}

}  // namespace ZTSTD

void ZTSTD_AllocMemoryChunk(size_t nSize, ZTSTD::MemoryChunk** ppChunk) {
    ZTSTD_CHECK_OUT_PARAM(ppChunk);
    *ppChunk = NewChunk(nSize);
}

void ZTSTD_AllocMemoryChunkEx(size_t nSize, ZTSTD::MemoryChunk2** ppChunk) {
    ZTSTD_CHECK_OUT_PARAM(ppChunk);
    *ppChunk = NewChunk(nSize);
}

ZTSTD::CPointer<ZTSTD::MemoryChunk> ZTSTD_MemoryChunkFromData(const void* pData, size_t nSize) {
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk(NewChunk(nSize));
    // With null data the chunk still has the full size, but its bytes are uninitialised.
    if (pData && nSize)
        std::memcpy(pChunk->GetDataPtr(), pData, nSize);
    return pChunk;
}
