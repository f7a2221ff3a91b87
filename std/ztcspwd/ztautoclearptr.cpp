#include "std/ztcspwd/ztautoclearptr.h"

#include <utility>

namespace ZTCSPWD {

AutoClearShared AutoClearPtr(AutoClear&& holder) {
    AutoClear* pHeap = nullptr;
    try {
        pHeap = new AutoClear(std::move(holder));
    } catch (...) {
        holder.Release();
        throw;
    }
    // A shared pointer that cannot make its count deletes what it was given,
    // which wipes it.
    return AutoClearShared(pHeap);
}

}  // namespace ZTCSPWD
