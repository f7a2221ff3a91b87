// The entry map behind a parameter container, for the module's own readers
// and writers (the binary and XML forms walk it directly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "std/base/cpointer.h"
#include "std/par/ztparvalue.h"
#include "std/strpool/ztstrpool.h"

namespace ZTPAR {

// Negative, 0 or positive as a sorts before, with or after b: UTF-16 code
// units compared as unsigned numbers, a prefix first.
inline int CompareNames(const wchar_t* a, const wchar_t* b) noexcept {
    for (;; ++a, ++b) {
        const auto ca = static_cast<uint16_t>(*a);
        const auto cb = static_cast<uint16_t>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// The same order for a stored name of known length against a caller's
// terminated text, with no pass over the text to measure it first.
inline int CompareStoredName(const wchar_t* szwStored, size_t nStored, const wchar_t* szwText) noexcept {
    for (size_t i = 0; i < nStored; ++i) {
        const auto cs = static_cast<uint16_t>(szwStored[i]);
        const auto ct = static_cast<uint16_t>(szwText[i]);
        // A shorter text ends here with 0, which sorts before any unit.
        if (cs != ct)
            return cs < ct ? -1 : 1;
    }
    return szwText[nStored] == 0 ? 0 : -1;
}

// One pool reference of a stored name.
struct NameRelease {
    void operator()(ZTPAR_STRPOOL::CountedString* pName) const noexcept { ZTPAR_STRPOOL::ReleaseCountedString(pName); }
};
using NameRef = std::unique_ptr<ZTPAR_STRPOOL::CountedString, NameRelease>;

// A new pool entry of the name, for the map to keep.
inline NameRef InternName(const wchar_t* szwName) { return NameRef(ZTPAR_STRPOOL::StringsPool::AddString(szwName)); }

// One more reference of a stored name, through a pool the caller looked up
// once for many names (null when the pool is gone).
inline NameRef ShareName(ZTPAR_STRPOOL::StringsPool* pPool, ZTPAR_STRPOOL::CountedString* pName) {
    if (pPool)
        pPool->ShareString(pName);
    else
        ZTPAR_STRPOOL::ShareCountedString(pName);
    return NameRef(pName);
}

// A reference of its own on a value the map is about to store.
inline ZTSTD::CPointer<Value> HeldValue(Value* pValue) {
    pValue->AddRef();
    return ZTSTD::CPointer<Value>(pValue);
}

// The entries sorted by name in one contiguous array, found by a binary
// search on the code units. Containers are small and mostly filled in name
// order (the forms' readers, clones), so finding and walking touch no tree
// nodes and building allocates no node per entry; an insert in the middle
// moves only the 8-byte entries after it.
class ParamsMap {
public:
    // The map owns one pool reference of the name (never the null string) and
    // one reference of the value (never empty).
    struct Entry {
        ZTPAR_STRPOOL::CountedString* pName;
        Value* pValue;

        const wchar_t* Name() const noexcept { return reinterpret_cast<const wchar_t*>(pName + 1); }
        size_t NameLength() const noexcept { return static_cast<size_t>(pName->nLength); }
    };

    ParamsMap() noexcept = default;
    ParamsMap(const ParamsMap&) = delete;
    ParamsMap& operator=(const ParamsMap&) = delete;
    ~ParamsMap() { Clear(); }

    size_t size() const noexcept { return m_vecEntries.size(); }
    bool empty() const noexcept { return m_vecEntries.empty(); }
    const Entry* begin() const noexcept { return m_vecEntries.data(); }
    const Entry* end() const noexcept { return m_vecEntries.data() + m_vecEntries.size(); }
    const Entry& operator[](size_t i) const noexcept { return m_vecEntries[i]; }

    // The place of the first entry whose name does not sort before szwName,
    // and whether that entry has the name.
    size_t LowerBound(const wchar_t* szwName, bool& bFound) const noexcept {
        const Entry* pEntries = m_vecEntries.data();
        size_t nLow = 0;
        size_t nCount = m_vecEntries.size();
        // Units the name shares with the entries just below and at or above
        // the range: every entry between them shares at least the fewer, so
        // each comparison starts there.
        size_t nSameBelow = 0;
        size_t nSameAbove = 0;
        bFound = false;
        while (nCount > 0) {
            const size_t nHalf = nCount / 2;
            const Entry& mid = pEntries[nLow + nHalf];
            const wchar_t* szwMid = mid.Name();
            const size_t nMid = mid.NameLength();
            size_t i = nSameBelow < nSameAbove ? nSameBelow : nSameAbove;
            // The name's terminator differs from every unit of a stored name.
            while (i < nMid && szwMid[i] == szwName[i])
                ++i;
            const bool bBefore =
                i < nMid ? static_cast<uint16_t>(szwMid[i]) < static_cast<uint16_t>(szwName[i]) : szwName[i] != 0;
            if (bBefore) {
                nLow += nHalf + 1;
                nCount -= nHalf + 1;
                nSameBelow = i;
            } else if (i == nMid && szwName[i] == 0) {
                // Every entry left of it sorts before the name.
                bFound = true;
                return nLow + nHalf;
            } else {
                nCount = nHalf;
                nSameAbove = i;
            }
        }
        return nLow;
    }

    // The entry of the name, or null.
    const Entry* Find(const wchar_t* szwName) const noexcept {
        bool bFound = false;
        const size_t i = LowerBound(szwName, bFound);
        return bFound ? &m_vecEntries[i] : nullptr;
    }

    // A new entry at place i, which must keep the name order; it takes over
    // both references. When there is no room both stay with the caller.
    void InsertAt(size_t i, NameRef&& name, ZTSTD::CPointer<Value>&& value);
    // Room for nCount entries in all, for a map filled in one go.
    void Reserve(size_t nCount) { m_vecEntries.reserve(nCount); }
    // Entry i takes over the reference of the new value and drops the old.
    void ReplaceAt(size_t i, ZTSTD::CPointer<Value>&& value) noexcept;
    void EraseAt(size_t i) noexcept;
    void Clear() noexcept;

private:
    std::vector<Entry> m_vecEntries;
};

// Not handed out by QueryInterface: reached by casting a container of the
// module's own implementation.
class ParamsInternal : public ZTSTD::ZTBaseQI {
public:
    virtual ParamsMap& GetInternalData() = 0;
};

}  // namespace ZTPAR
