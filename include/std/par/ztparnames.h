// Names of container entries: their order, and the pool references the
// entry map keeps of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace ZTPAR
