/*
 * Wipes a memory chunk's bytes before letting the chunk go. The constructors give Hold the object,
 * its kind and the matching ChunkBytes function; Release later uses the stored function to find
 * the bytes, zeroes them and then calls the stored release function. A move hands all four fields
 * on and leaves the source empty, so the wipe happens once.
 */
#include "std/memory/ztautoclear.h"

#include <windows.h>

#include <utility>

namespace ZTCSPWD {

namespace {

template <class TChunk>
void ChunkBytes(void* p, void*& pData, size_t& nSize) {
    // The void pointer must be the exact TChunk pointer that was held, as a cast back from void
    // adjusts for no other base.
    auto* pChunk = static_cast<TChunk*>(p);
    pData = pChunk->GetDataPtr();
    nSize = pChunk->GetDataSize();
}

}  // namespace

AutoClear::AutoClear(ZTSTD::MemoryChunk* pChunk) noexcept {
    Hold(pChunk, Chunk, ChunkBytes<ZTSTD::MemoryChunk>);
}

AutoClear::AutoClear(ZTSTD::MemoryChunk2* pChunk) noexcept {
    Hold(pChunk, Chunk2, ChunkBytes<ZTSTD::MemoryChunk2>);
}

AutoClear::AutoClear(AutoClear&& other) noexcept
    : m_pObject(std::exchange(other.m_pObject, nullptr)),
      m_nKind(std::exchange(other.m_nKind, None)),
      m_pfnBytes(std::exchange(other.m_pfnBytes, nullptr)),
      m_pfnRelease(std::exchange(other.m_pfnRelease, nullptr)) {}

AutoClear& AutoClear::operator=(AutoClear&& other) noexcept {
    if (this != &other) {
        Release();
        m_pObject = std::exchange(other.m_pObject, nullptr);
        m_nKind = std::exchange(other.m_nKind, None);
        m_pfnBytes = std::exchange(other.m_pfnBytes, nullptr);
        m_pfnRelease = std::exchange(other.m_pfnRelease, nullptr);
    }
    return *this;
}

void AutoClear::Release() noexcept {
    // The fields are emptied first, so a second call finds null and returns.
    void* pObject = std::exchange(m_pObject, nullptr);
    const BytesFn pfnBytes = std::exchange(m_pfnBytes, nullptr);
    const ReleaseFn pfnRelease = std::exchange(m_pfnRelease, nullptr);
    m_nKind = None;
    if (!pObject)
        return;
    void* pData = nullptr;
    size_t nSize = 0;
    if (pfnBytes)
        pfnBytes(pObject, pData, nSize);
    // SecureZeroMemory is used because a compiler may drop a plain memset on memory about to be
    // released.
    if (pData && nSize)
        SecureZeroMemory(pData, nSize);
    if (pfnRelease)
        pfnRelease(pObject);
}

}  // namespace ZTCSPWD
