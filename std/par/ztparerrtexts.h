#pragma once

#include "std/err/errcodes.h"

namespace ZTPAR {

// The message table of module "ZTPAR", closing row included.
const ZTERR::ErrorTableEntry* GetErrorTexts(int& nCount);

}  // namespace ZTPAR
