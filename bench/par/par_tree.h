// The parameter container side of the benchmark: the same tree through the
// container's public interface.
#pragma once

#include <cstddef>

#include "std/base/cpointer.h"
#include "std/par/ztparams.h"
#include "tree_work.h"

namespace ParBench {

ZTSTD::CPointer<ZTPAR::Params> ParBuild(const Names& names);
// The sum of the kinds of every value found (numbered as the std::map side's
// variant), walking groups from nFirstGroup.
size_t ParLookUp(ZTPAR::Params* pRoot, const Names& names, int nFirstGroup = 0);
// Entries seen plus the sum of their kinds.
size_t ParEnumerate(ZTPAR::Params* pRoot);

}  // namespace ParBench
