// Owners of handles whose failed close is a broken invariant (an open file,
// a mapping and its view): the close stops the process instead of reporting.
// Apart from the handle family because the stop needs the framework, and the
// family is also used header-only.
#pragma once

#include "std/base/fatal.h"
#include "std/base/ztunique.h"

namespace ZTSTD {

template <class Traits>
struct FailFast : Traits {
    static bool Close(typename Traits::Type value) {
        if (!Traits::Close(value))
            ZTSTD_FatalStopFlushTrace();
        return true;
    }
};

using UniqueHandleFailFast = Unique<FailFast<HandleTraits>>;
using UniqueFileHandleFailFast = Unique<FailFast<FileHandleTraits>>;
using UniqueViewFailFast = Unique<FailFast<ViewTraits>>;

}  // namespace ZTSTD
