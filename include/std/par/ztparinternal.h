// The entry map behind a parameter container, for the module's own readers
// and writers (the binary and XML forms walk it directly).
#pragma once

#include "std/base/ztbase.h"
#include "std/par/ztparmap.h"

namespace ZTPAR {

// Not handed out by QueryInterface: reached by casting a container of the
// module's own implementation.
class ParamsInternal : public ZTSTD::ZTBaseQI {
public:
    virtual ParamsMap& GetInternalData() = 0;
};

}  // namespace ZTPAR
