// Counted memory blocks that carry binary data between modules.
#pragma once

#include <cstddef>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/base/ztnoncopyable.h"

namespace ZTSTD {

// The first two slots of every counted block of bytes after the counting
// (and query) slots of Base: where the bytes are and how many there are.
template <class Base, class Size>
class DataBlock : public Base {
public:
    virtual void* GetDataPtr() = 0;
    virtual Size GetDataSize() = 0;
};

class MemoryChunk : public DataBlock<ZTBase, size_t> {};

// Answers "ZTSTD::ZTBaseQI" and "ZTSTD::MemoryChunk2".
class MemoryChunk2 : public DataBlock<ZTBaseQI, size_t> {
public:
    // Keeps the first min(old, new) bytes; raises "ZTSTD" 1183 when a larger
    // block cannot be had.
    virtual void Resize(size_t nSize) = 0;
    virtual size_t GetCapacity() = 0;
};

// Both interfaces over one block of the run-time library's general heap.
class CMemoryChunk : public MemoryChunk, public MemoryChunk2, NonCopyable {
public:
    // Content not initialised; "ZTSTD" 1183 when the block cannot be had.
    explicit CMemoryChunk(size_t nSize);

    void* GetDataPtr() override { return m_pData; }
    size_t GetDataSize() override { return m_nSize; }
    void Resize(size_t nSize) override;
    size_t GetCapacity() override { return m_nCapacity; }
    bool QueryInterface(const char* szInterface, void** ppObject) override;

protected:
    ~CMemoryChunk() override;

private:
    void* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};

}  // namespace ZTSTD

// ppChunk must be non-null and empty ("ZTSTD" 1187 "ppChunk"); the caller
// owns one reference. A failed allocation raises "ZTSTD" 1183.
void ZTSTD_AllocMemoryChunk(size_t nSize, ZTSTD::MemoryChunk** ppChunk);
void ZTSTD_AllocMemoryChunkEx(size_t nSize, ZTSTD::MemoryChunk2** ppChunk);

// A new chunk holding a copy of the bytes (no copy for null data or size 0).
ZTSTD::CPointer<ZTSTD::MemoryChunk> ZTSTD_MemoryChunkFromData(const void* pData, size_t nSize);
