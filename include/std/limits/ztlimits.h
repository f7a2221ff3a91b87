// The process-wide table of named limits and feature switches: each row has
// five built-in values, one per column; a "ZTLIM" flag named like the row
// replaces all five. Beside it, a few list names map to the rows that gate them.
#pragma once

#include <array>
#include <set>
#include <string>

#include "std/hstd/ztlimitsinit.h"

namespace ZTSTD {
class ConfigFlags;
}

namespace ZTLIM {

struct LimitRow {
    int nId = 0;
    std::array<int, 5> values{};
    std::string strName;  // also the name of its flag
};

// Reads the row's flag as a long with default -1: -1 keeps the built-in
// values, any other value fills all five columns. Inserts the row unless one
// with that id is already there.
void ReadLimit(ZTSTD::ConfigFlags* pStorage, const char* szName, int nId, int n1, int n2, int n3, int n4, int n5);

// The row of that id; false while the table is not built or has no such row.
bool GetLimit(int nId, LimitRow& row);
// The ids of the rows that gate a list; empty for an unknown name.
std::set<int> GetListLimitIds(const wchar_t* szwListName);

}  // namespace ZTLIM
