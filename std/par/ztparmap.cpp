#include "std/par/ztparmap.h"

#include <algorithm>
#include <new>
#include <utility>

namespace ZTPAR {

namespace {

using ZTPAR_STRPOOL::CountedString;
using ZTPAR_STRPOOL::StringsPool;

// Releasing through a pool looked up once saves each name the look-up.
void ReleaseName(StringsPool* pPool, CountedString* pName) noexcept {
    if (pPool)
        pPool->ReleaseString(pName);
    else
        ZTPAR_STRPOOL::ReleaseCountedString(pName);
}

constexpr size_t kFirstRoom = 4;

}  // namespace

size_t ParamsMap::RunFor(const wchar_t* szwName) const noexcept {
    // The first run after the first one whose first name sorts after szwName.
    size_t nLow = 1;
    size_t nCount = m_vecRuns.size() - 1;
    while (nCount > 0) {
        const size_t nHalf = nCount / 2;
        const Entry& first = m_vecRuns[nLow + nHalf].front();
        if (CompareStoredName(first.Name(), first.NameLength(), szwName) <= 0) {
            nLow += nHalf + 1;
            nCount -= nHalf + 1;
        } else {
            nCount = nHalf;
        }
    }
    return nLow - 1;
}

void ParamsMap::InsertAt(Place place, NameRef&& name, ZTSTD::CPointer<Value>&& value) {
    const Entry entry{name.get(), value.Get()};
    if (m_vecRuns.empty())
        m_vecRuns.emplace_back().reserve(kFirstRoom);
    std::vector<Entry>& run = m_vecRuns[place.nRun];
    const bool bPastFullLast =
        place.nRun + 1 == m_vecRuns.size() && place.nIndex == run.size() && run.size() >= kRunMax;
    if (bPastFullLast) {
        // A map filled in name order gets full runs, never split.
        std::vector<Entry> fresh;
        fresh.reserve(kRunMax);
        fresh.push_back(entry);
        m_vecRuns.push_back(std::move(fresh));
    } else {
        if (run.capacity() == 0)
            run.reserve(kFirstRoom);
        run.insert(run.begin() + static_cast<std::ptrdiff_t>(place.nIndex), entry);
    }
    // Stored: from here on nothing may fail before the holders let go.
    name.release();
    value.Detach();
    ++m_nCount;
    if (!bPastFullLast && m_vecRuns[place.nRun].size() > kRunMax)
        Split(place.nRun);
}

void ParamsMap::Split(size_t nRun) noexcept {
    const size_t nKeep = m_vecRuns[nRun].size() / 2;
    try {
        const std::vector<Entry>& run = m_vecRuns[nRun];
        std::vector<Entry> upper(run.begin() + static_cast<std::ptrdiff_t>(nKeep), run.end());
        m_vecRuns.insert(m_vecRuns.begin() + static_cast<std::ptrdiff_t>(nRun + 1), std::move(upper));
    } catch (const std::bad_alloc&) {
        // Deliberately dropped: a long run is still a sorted run; only later
        // inserts into it move more entries.
        return;
    }
    // The kept half gives back the room it grew for the split.
    m_vecRuns[nRun].resize(nKeep);
    m_vecRuns[nRun].shrink_to_fit();
}

void ParamsMap::Append(NameRef&& name, ZTSTD::CPointer<Value>&& value) {
    const size_t nRun = m_vecRuns.empty() ? 0 : m_vecRuns.size() - 1;
    const size_t nIndex = m_vecRuns.empty() ? 0 : m_vecRuns.back().size();
    InsertAt(Place{nRun, nIndex}, std::move(name), std::move(value));
}

void ParamsMap::Reserve(size_t nCount) {
    if (m_vecRuns.empty() && nCount > 0)
        m_vecRuns.emplace_back().reserve(std::min(nCount, kRunMax));
}

void ParamsMap::ReplaceAt(Place place, ZTSTD::CPointer<Value>&& value) noexcept {
    Value* pOld = std::exchange(m_vecRuns[place.nRun][place.nIndex].pValue, value.Detach());
    pOld->Release();
}

void ParamsMap::EraseAt(Place place) noexcept {
    std::vector<Entry>& run = m_vecRuns[place.nRun];
    const Entry entry = run[place.nIndex];
    run.erase(run.begin() + static_cast<std::ptrdiff_t>(place.nIndex));
    --m_nCount;
    // Only the one run of an empty map may be empty.
    if (run.empty() && m_vecRuns.size() > 1)
        m_vecRuns.erase(m_vecRuns.begin() + static_cast<std::ptrdiff_t>(place.nRun));
    entry.pValue->Release();
    ZTPAR_STRPOOL::ReleaseCountedString(entry.pName);
}

void ParamsMap::Clear() noexcept {
    if (m_vecRuns.empty())
        return;
    // Emptied before the releases run: the map never holds a released entry.
    std::vector<std::vector<Entry>> vecOld;
    vecOld.swap(m_vecRuns);
    m_nCount = 0;
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const std::vector<Entry>& run : vecOld) {
        for (const Entry& entry : run) {
            entry.pValue->Release();
            ReleaseName(pPool, entry.pName);
        }
    }
}

}  // namespace ZTPAR
