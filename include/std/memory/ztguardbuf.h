#pragma once

#include <cstddef>
#include <cstdint>

namespace ZTSTD
{
    // Written behind the last element; a changed word at free time means
    // someone wrote past the end, and the process cannot be trusted any more.
    inline constexpr uint32_t kBufferGuard = 0x68983221;

    // Untyped halves of GuardedBuffer. The allocation raises ZTSTD 1183 when
    // count * size plus the guard does not fit in a size_t, and returns null
    // when the heap has no room. The free stops the process on a damaged guard.
    void* GuardedBufferAllocate(size_t nCount, size_t nElemSize);
    void GuardedBufferFree(void* pData, size_t nCount, size_t nElemSize) noexcept;

    // A run-time sized buffer of trivially copyable T from the general heap,
    // with the guard word checked when it is freed. One owner, no copies.
    template <class T>
    class GuardedBuffer
    {
    public:
        constexpr GuardedBuffer() noexcept = default;
        GuardedBuffer(const GuardedBuffer&) = delete;
        GuardedBuffer& operator=(const GuardedBuffer&) = delete;
        ~GuardedBuffer() { Free(); }

        // Frees what is held, then allocates nCount elements (content not
        // initialised). False, with the buffer empty, when the heap has no room.
        bool Allocate(size_t nCount)
        {
            Free();
            void* p = GuardedBufferAllocate(nCount, sizeof(T));
            if (!p)
                return false;
            m_pData = static_cast<T*>(p);
            m_nCount = static_cast<uint32_t>(nCount);
            return true;
        }

        void Free() noexcept
        {
            if (!m_pData)
                return;
            GuardedBufferFree(m_pData, m_nCount, sizeof(T));
            m_pData = nullptr;
            m_nCount = 0;
        }

        T* Get() const noexcept { return m_pData; }
        uint32_t GetCount() const noexcept { return m_nCount; }
        bool IsEmpty() const noexcept { return m_pData == nullptr; }

        // True when some element is zero, so the content can be read as a string.
        bool IfZeroTerminated() const noexcept
        {
            for (uint32_t i = 0; i < m_nCount; ++i)
                if (m_pData[i] == T(0))
                    return true;
            return false;
        }

    private:
        uint32_t m_nCount = 0;
        T* m_pData = nullptr;
    };

    using WideBuffer = GuardedBuffer<wchar_t>;
    using ByteBuffer = GuardedBuffer<unsigned char>;
}

// Address of element nIndex of a wide buffer; an index not below the count
// raises ZTSTD 1187 "nIndex".
wchar_t* ZTSTD_CheckBufferIndex(ZTSTD::WideBuffer& buffer, size_t nIndex);
