// The names of a container's values in its enumeration order.
#pragma once

#include <vector>

#include "std/par/ztparams.h"

namespace ZTPAR {

// Empties the vector, then fills it (nothing for a null container). The
// pointers are the container's own: valid while it keeps those values and is
// not changed. A container without the enumeration interface raises 1198.
void GetParamsNames(Params* pParams, std::vector<const wchar_t*>& vecNames);

}  // namespace ZTPAR
