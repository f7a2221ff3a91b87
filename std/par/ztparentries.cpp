/*
 * Changes the entries of a parameter map kept in one vector, where each entry owns a reference to
 * its name and one to its value. Callers choose the index, so keeping the entries in order is up
 * to them.
 */
#include <utility>

#include "std/par/ztparinternal.h"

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

constexpr size_t c_nFirstRoom = 4;

}  // namespace

void ParamsMap::InsertAt(size_t i, NameRef&& name, ZTSTD::CPointer<Value>&& value) {
    if (m_vecEntries.capacity() == 0)
        m_vecEntries.reserve(c_nFirstRoom);
    // The insertion may throw while growing, so the holders give up ownership only after it has
    // succeeded.
    m_vecEntries.insert(m_vecEntries.begin() + static_cast<std::ptrdiff_t>(i), Entry{name.get(), value.Get()});
    name.release();
    value.Detach();
}

void ParamsMap::ReplaceAt(size_t i, ZTSTD::CPointer<Value>&& value) noexcept {
    // The new value is in place before the old one is released, so code run by that release finds
    // a valid entry.
    Value* pOld = std::exchange(m_vecEntries[i].pValue, value.Detach());
    pOld->Release();
}

void ParamsMap::EraseAt(size_t i) noexcept {
    // Copied first, because erasing overwrites or destroys the slot.
    const Entry entry = m_vecEntries[i];
    m_vecEntries.erase(m_vecEntries.begin() + static_cast<std::ptrdiff_t>(i));
    entry.pValue->Release();
    ZTPAR_STRPOOL::ReleaseCountedString(entry.pName);
}

void ParamsMap::Clear() noexcept {
    if (m_vecEntries.empty())
        return;
    // Emptied before the releases run: the map never holds a released entry.
    std::vector<Entry> vecOld;
    vecOld.swap(m_vecEntries);
    const ZTSTD::CPointer<StringsPool> pPool = ZTPAR_STRPOOL::GetProcessPool();
    for (const Entry& entry : vecOld) {
        entry.pValue->Release();
        ReleaseName(pPool, entry.pName);
    }
}

}  // namespace ZTPAR
