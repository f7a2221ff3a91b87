// The driver's handles are owned by the framework's handle family. It is
// header-only, so the driver uses it without linking the framework.
#pragma once

#include "include/std/base/ztunique.h"

namespace agentdrv {

using ZTSTD::Unique;
using ZTSTD::UniqueHandle;
using ZTSTD::UniqueKey;

}  // namespace agentdrv
