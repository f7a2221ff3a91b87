// The process-wide pool of counted wide strings (names of parameter values
// and per-thread objects). It does not intern: every request makes a new
// counted string; holders share one only when one is assigned from another.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztbase.h"

namespace ZTPAR_STRPOOL {

// One block of the shared framework heap; the text begins 8 bytes in.
struct CountedString {
    volatile LONG nRefCount;  // changed only by interlocked operations
    int32_t nLength;          // characters, -1 for the null string (no text)
};
static_assert(sizeof(CountedString) == 8);

// Text of a counted string; null for the null string.
inline const wchar_t* TextOf(const CountedString* pString) {
    return pString->nLength < 0 ? nullptr : reinterpret_cast<const wchar_t*>(pString + 1);
}

class StringsPool : public ZTSTD::ZTBase {
public:
    static constexpr size_t kMaxSize = 0xA00000;
    static constexpr size_t kInitialBuckets = 8;

    // New counted string with count 1 for the caller: a copy of the text, or
    // the null string (length -1) for null. No lock; "ZTSTD" 1183 when the
    // shared heap has no room.
    static CountedString* AddString(const wchar_t* szwText);

    // Gives one reference back; frees the string at 0. A count below 0 stops
    // the process.
    void ReleaseString(CountedString* pString);
    // One more holder for the string, under the pool's lock.
    void ShareString(CountedString* pString);

    // Sets MaxSize and Threshold and traces them (the caller holds the lock
    // or the pool is not shared yet).
    void ResizeHashIfNeededNoCS(size_t nMaxSize);

    size_t GetMaxSize() const { return m_nMaxSize; }
    size_t GetThreshold() const { return m_nThreshold; }
    size_t GetBucketCount() const { return m_vecBuckets.size(); }
    size_t GetPooledCount() const { return m_nPooledCount; }
    size_t GetPooledBytes() const { return m_nPooledBytes; }

protected:
    StringsPool();
    ~StringsPool() override = default;

    friend ZTSTD::CPointer<StringsPool> CreateStringsPool();

private:
    ZTSTD::CPointer<ZTSTD::CriticalSection> m_pLock;
    size_t m_nMaxSize = 0;
    size_t m_nThreshold = 0;
    // The hash index of interned strings; with interning off it stays empty.
    std::vector<CountedString*> m_vecBuckets;
    size_t m_nPooledCount = 0;
    size_t m_nPooledBytes = 0;
};

// A new pool with its limits set for this system (and traced).
ZTSTD::CPointer<StringsPool> CreateStringsPool();

// The process pool; null before the framework start and after its stop.
ZTSTD::CPointer<StringsPool> GetProcessPool();

// Gives a reference back through the process pool. Once the pool is gone only
// the count is lowered (and the string freed at 0 while the heap is up); once
// the shared heap is gone the string went with it and nothing is touched.
void ReleaseCountedString(CountedString* pString) noexcept;
// One more reference (through the process pool's lock when there is one).
void ShareCountedString(CountedString* pString);

// Holder of one counted string, or of a borrowed text used only for finding.
class PooledString {
public:
    PooledString() noexcept = default;
    // Borrows the caller's text: no pool entry is made.
    static PooledString Borrow(const wchar_t* szwText) noexcept {
        PooledString holder;
        holder.m_szwBorrowed = szwText;
        return holder;
    }
    // A new counted string of the text (null counts as the empty text).
    static PooledString Make(const wchar_t* szwText);

    PooledString(const PooledString& other) : PooledString() { Assign(other); }
    PooledString(PooledString&& other) noexcept : m_pString(other.m_pString), m_szwBorrowed(other.m_szwBorrowed) {
        other.m_pString = nullptr;
        other.m_szwBorrowed = nullptr;
    }
    PooledString& operator=(const PooledString& other) {
        Assign(other);
        return *this;
    }
    PooledString& operator=(PooledString&& other) noexcept;
    ~PooledString() { Reset(); }

    // Releases what the holder had; shares the source's counted string, or
    // makes a new one of the source's borrowed text.
    void Assign(const PooledString& source);
    void Reset() noexcept;

    // The counted string's text, else the borrowed text, else "".
    const wchar_t* GetText() const noexcept;
    CountedString* GetCounted() const noexcept { return m_pString; }
    const wchar_t* GetBorrowed() const noexcept { return m_szwBorrowed; }

private:
    CountedString* m_pString = nullptr;
    const wchar_t* m_szwBorrowed = nullptr;
};

}  // namespace ZTPAR_STRPOOL

// Start-up and shut-down steps of the process pool.
void ZTPAR_STRPOOL_CreateProcessPool();
void ZTPAR_STRPOOL_DestroyProcessPool();
