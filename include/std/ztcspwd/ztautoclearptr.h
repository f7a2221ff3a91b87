// Shared owners of a self-wiping buffer: the last one wipes and frees it.
#pragma once

#include <boost/shared_ptr.hpp>

#include "std/memory/ztautoclear.h"

namespace ZTCSPWD {

typedef boost::shared_ptr<AutoClear> AutoClearShared;

// Takes over the holder. If the shared owner cannot be made, the buffer is
// wiped and let go at once and the failure passed on.
AutoClearShared AutoClearPtr(AutoClear&& holder);

template <class TChunk>
AutoClearShared AutoClearPtr(TChunk* pChunk) {
    return AutoClearPtr(AutoClear(pChunk));
}

}  // namespace ZTCSPWD
