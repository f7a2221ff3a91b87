// The entry map behind a parameter container, for the module's own readers
// and writers (the binary and XML forms walk it directly).
#pragma once

#include <cstdint>
#include <map>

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

// The key's text as PooledString::GetText gives it, inline: the map compares
// keys on every step of a search.
inline const wchar_t* KeyText(const ZTPAR_STRPOOL::PooledString& key) noexcept {
    if (const ZTPAR_STRPOOL::CountedString* pString = key.GetCounted()) {
        if (const wchar_t* szw = ZTPAR_STRPOOL::TextOf(pString))
            return szw;
    }
    const wchar_t* szwBorrowed = key.GetBorrowed();
    return szwBorrowed ? szwBorrowed : L"";
}

struct NameLess {
    bool operator()(const ZTPAR_STRPOOL::PooledString& a, const ZTPAR_STRPOOL::PooledString& b) const noexcept {
        return CompareNames(KeyText(a), KeyText(b)) < 0;
    }
};

// Stored keys always hold a counted string; keys built for finding only
// borrow the caller's text. A stored value reference is never empty.
using ParamsMap = std::map<ZTPAR_STRPOOL::PooledString, ZTSTD::CPointer<Value>, NameLess>;

// Not handed out by QueryInterface: reached by casting a container of the
// module's own implementation.
class ParamsInternal : public ZTSTD::ZTBaseQI {
public:
    virtual ParamsMap& GetInternalData() = 0;
};

}  // namespace ZTPAR
