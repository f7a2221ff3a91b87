#include "std/thrstore/threadstoreexit.h"

namespace THRST {

namespace {

// A thread-local destructor runs on the ending thread itself, while its id
// still belongs to it (for threads of CreateThread and std::thread alike).
struct ThreadEnd {
    bool bArmed = false;
    ~ThreadEnd() {
        if (bArmed)
            ReleaseCallerObjectsAtThreadEnd();
    }
};

thread_local ThreadEnd t_threadEnd;

}  // namespace

void ReleaseObjectsWhenThreadEnds() { t_threadEnd.bArmed = true; }

}  // namespace THRST
