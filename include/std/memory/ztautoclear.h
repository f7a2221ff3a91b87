// Holder that wipes the bytes of a counted block before letting it go, for
// buffers that held secrets.
#pragma once

#include <cstddef>

#include "std/memory/ztmemchunk.h"

namespace ZTCSPWD {

class AutoClear {
public:
    enum Kind { None = 0, Chunk = 1, Chunk2 = 2, Binary = 3 };

    AutoClear() noexcept = default;
    // Each takes a reference of its own to the object (null holds nothing).
    explicit AutoClear(ZTSTD::MemoryChunk* pChunk) noexcept;
    explicit AutoClear(ZTSTD::MemoryChunk2* pChunk) noexcept;
    // A binary value of the parameter container: anything counted with
    // GetValue() (data) and GetSize().
    template <class TBinaryValue>
    static AutoClear ForBinaryValue(TBinaryValue* pValue) noexcept {
        AutoClear holder;
        holder.Hold(pValue, Binary, [](void* p, void*& pData, size_t& nSize) {
            auto* pBinary = static_cast<TBinaryValue*>(p);
            pData = const_cast<void*>(static_cast<const void*>(pBinary->GetValue()));
            nSize = pBinary->GetSize();
        });
        return holder;
    }

    AutoClear(AutoClear&& other) noexcept;
    AutoClear& operator=(AutoClear&& other) noexcept;
    AutoClear(const AutoClear&) = delete;
    AutoClear& operator=(const AutoClear&) = delete;
    ~AutoClear() { Release(); }

    // Wipes the held bytes (when there are any), releases the object and
    // empties the holder.
    void Release() noexcept;
    int GetKind() const noexcept { return m_nKind; }

private:
    using BytesFn = void (*)(void*, void*&, size_t&);
    using ReleaseFn = void (*)(void*);

    // Takes a reference on the object (none for null) with its accessors.
    template <class T>
    void Hold(T* pObject, Kind nKind, BytesFn pfnBytes) noexcept {
        if (!pObject)
            return;
        pObject->AddRef();
        m_pObject = pObject;
        m_nKind = nKind;
        m_pfnBytes = pfnBytes;
        m_pfnRelease = [](void* p) { static_cast<T*>(p)->Release(); };
    }

    // Kept as the interface the holder was given, with its own accessors, so
    // no cast through an ambiguous base is ever needed.
    void* m_pObject = nullptr;
    int m_nKind = None;
    BytesFn m_pfnBytes = nullptr;
    ReleaseFn m_pfnRelease = nullptr;
};

}  // namespace ZTCSPWD
