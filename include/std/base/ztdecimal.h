// Decimal digits without an allocation or a library call: for the crash
// path as for the tracer's line prefix.
#pragma once

#include <cstddef>

namespace ZTSTD {

// The digits of nValue, least significant first; returns how many. The
// buffer holds 20 for the widest unsigned type.
template <typename Unsigned>
inline size_t ReversedDecimalDigits(Unsigned nValue, wchar_t* pDigits) {
    size_t n = 0;
    do {
        pDigits[n++] = static_cast<wchar_t>(L'0' + nValue % 10);
        nValue /= 10;
    } while (nValue);
    return n;
}

}  // namespace ZTSTD
