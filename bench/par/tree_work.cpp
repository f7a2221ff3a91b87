/*
 * Produces the names and leaf data that both sides use, so that neither is given different work.
 * The leaf number alone decides the kind and the content, and the caller supplies the buffers.
 */
#include "tree_work.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace ParBench {

Names MakeNames() {
    Names names;
    wchar_t szw[32];
    for (int i = 0; i < kGroups; ++i) {
        swprintf(szw, 32, L"group_%02d", i);
        names.groups.push_back(szw);
    }
    for (int i = 0; i < kSections; ++i) {
        swprintf(szw, 32, L"Section%02d", i);
        names.sections.push_back(szw);
    }
    // Out of name order, as real callers add them.
    for (int i = 0; i < kLeaves; ++i) {
        // 37 and 100 share no factor, so the names run 000, 037, 074, 011 and so on, and each of
        // the 100 appears exactly once.
        swprintf(szw, 32, L"value.%03d.name", (i * 37) % kLeaves);
        names.leaves.push_back(szw);
    }
    return names;
}

void FillLeaf(int i, LeafData& data) {
    switch (KindOf(i)) {
        case String: {
            static const wchar_t kPrefix[] = L"text of a string value ";
            constexpr size_t nPrefix = sizeof(kPrefix) / sizeof(wchar_t) - 1;
            std::wmemcpy(data.szwText, kPrefix, nPrefix);
            wchar_t szwDigits[12];
            int nDigits = 0;
            // Collects digits from the lowest up, and the loop below writes them in reverse: 105
            // is gathered as 5, 0, 1. The test on nDigits gives leaf 0 its single "0". Prefix, ten
            // digits and terminator take 34 of the 40 characters.
            for (unsigned n = static_cast<unsigned>(i); n != 0 || nDigits == 0; n /= 10)
                szwDigits[nDigits++] = static_cast<wchar_t>(L'0' + n % 10);
            wchar_t* pOut = data.szwText + nPrefix;
            while (nDigits > 0)
                *pOut++ = szwDigits[--nDigits];
            *pOut = 0;
            break;
        }
        case Binary:
            std::memset(data.bytes, static_cast<uint8_t>(i), sizeof(data.bytes));
            break;
        default:
            break;
    }
}

}  // namespace ParBench
