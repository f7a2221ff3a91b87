// The entry map of a parameter container: entries sorted by name in
// contiguous runs, found by a binary search on the code units.
//
// Containers are small and mostly filled in name order (the forms' readers,
// clones), so one run holds them all: finding and walking touch no tree
// nodes, and building allocates no node per entry. A run is split when it
// grows past kRunMax entries, so an insert in the middle of a large map
// moves at most one run's 8-byte entries, whatever the order of the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "std/par/ztparnames.h"

namespace ZTPAR {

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

    static constexpr size_t kRunMax = 512;

    // Where a name is or would go: a run and a position in it.
    struct Place {
        size_t nRun;
        size_t nIndex;
    };

    // Walks the entries in name order.
    class Iterator {
    public:
        const Entry& operator*() const noexcept { return *m_pEntry; }
        const Entry* operator->() const noexcept { return m_pEntry; }
        Iterator& operator++() noexcept {
            if (++m_pEntry == m_pRun->data() + m_pRun->size())
                m_pEntry = ++m_pRun == m_pRunsEnd ? nullptr : m_pRun->data();
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return m_pEntry == other.m_pEntry; }

    private:
        friend class ParamsMap;
        const std::vector<Entry>* m_pRun = nullptr;
        const std::vector<Entry>* m_pRunsEnd = nullptr;
        const Entry* m_pEntry = nullptr;
    };

    ParamsMap() noexcept = default;
    ParamsMap(const ParamsMap&) = delete;
    ParamsMap& operator=(const ParamsMap&) = delete;
    ~ParamsMap() { Clear(); }

    size_t size() const noexcept { return m_nCount; }
    bool empty() const noexcept { return m_nCount == 0; }
    // Runs are never empty while the map has entries.
    Iterator begin() const noexcept {
        Iterator it;
        if (m_nCount != 0) {
            it.m_pRun = m_vecRuns.data();
            it.m_pRunsEnd = m_vecRuns.data() + m_vecRuns.size();
            it.m_pEntry = m_vecRuns.front().data();
        }
        return it;
    }
    Iterator end() const noexcept { return Iterator(); }

    // The place of the first entry whose name does not sort before szwName,
    // and whether that entry has the name.
    Place LowerBound(const wchar_t* szwName, bool& bFound) const noexcept {
        bFound = false;
        if (m_vecRuns.empty())
            return Place{0, 0};
        const size_t nRun = m_vecRuns.size() == 1 ? 0 : RunFor(szwName);
        const std::vector<Entry>& run = m_vecRuns[nRun];
        return Place{nRun, LowerBoundInRun(run.data(), run.size(), szwName, bFound)};
    }

    // The entry of the name, or null.
    const Entry* Find(const wchar_t* szwName) const noexcept {
        bool bFound = false;
        const Place place = LowerBound(szwName, bFound);
        return bFound ? &At(place) : nullptr;
    }

    const Entry& At(Place place) const noexcept { return m_vecRuns[place.nRun][place.nIndex]; }

    // A new entry at the place LowerBound gave for its name; it takes over
    // both references. When there is no room both stay with the caller.
    void InsertAt(Place place, NameRef&& name, ZTSTD::CPointer<Value>&& value);
    // A new last entry, for a caller filling the map in name order.
    void Append(NameRef&& name, ZTSTD::CPointer<Value>&& value);
    // Room for a map about to be filled with nCount entries in name order.
    void Reserve(size_t nCount);
    // The entry takes over the reference of the new value and drops the old.
    void ReplaceAt(Place place, ZTSTD::CPointer<Value>&& value) noexcept;
    void EraseAt(Place place) noexcept;
    void Clear() noexcept;

private:
    // Units the name shares with the entries just below and at or above the
    // range narrow down: every entry between them shares at least the fewer,
    // so each comparison starts there.
    static size_t LowerBoundInRun(const Entry* pEntries, size_t nCount, const wchar_t* szwName,
                                  bool& bFound) noexcept {
        size_t nLow = 0;
        size_t nSameBelow = 0;
        size_t nSameAbove = 0;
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

    // The last run whose first name does not sort after szwName (the first
    // run when there is none); a map of several runs only.
    size_t RunFor(const wchar_t* szwName) const noexcept;
    // Moves the upper half of an overlong run into a new run after it.
    void Split(size_t nRun) noexcept;

    std::vector<std::vector<Entry>> m_vecRuns;
    size_t m_nCount = 0;
};

}  // namespace ZTPAR
