#pragma once

#include <array>
#include <cstddef>

namespace ZTLIM {

struct BuiltInRow {
    int nId;
    const char* szName;
    std::array<int, 5> values;
};

// In the order they are read; each row is keyed by its id, so the order
// changes nothing in the table.
extern const BuiltInRow g_aBuiltInRows[];
extern const size_t g_nBuiltInRows;

}  // namespace ZTLIM
