// A buffer reused for every string of one read and only ever grown, with the
// framework's guard word behind its last element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztguardbuf.h"

namespace ZTPAR {

template <class T>
class ReusableBuffer {
public:
    ReusableBuffer() = default;
    ReusableBuffer(const ReusableBuffer&) = delete;
    ReusableBuffer& operator=(const ReusableBuffer&) = delete;
    ~ReusableBuffer() {
        if (m_pData)
            ZTSTD::GuardedBufferFree(m_pData, m_nCount, sizeof(T));
    }

    T* Get() const { return m_pData; }
    size_t GetCount() const { return m_nCount; }

    // Room for at least nCount elements; the first nKeep survive a move.
    void Reserve(size_t nCount, size_t nKeep) {
        if (nCount <= m_nCount)
            return;
        const size_t nNew = std::max(nCount, m_nCount * 2);
        T* pNew = static_cast<T*>(ZTSTD::GuardedBufferAllocate(nNew, sizeof(T)));
        if (!pNew)
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
        if (nKeep)
            std::memcpy(pNew, m_pData, nKeep * sizeof(T));
        if (m_pData)
            ZTSTD::GuardedBufferFree(m_pData, m_nCount, sizeof(T));
        m_pData = pNew;
        m_nCount = nNew;
    }

    T& At(size_t nIndex) {
        if (nIndex >= m_nCount)
            ZTSTD_THROW_BAD_PARAM("nIndex");
        return m_pData[nIndex];
    }

private:
    T* m_pData = nullptr;
    size_t m_nCount = 0;
};

}  // namespace ZTPAR
