// A thread's objects are released when the thread ends: thread ids are
// reused, and a new thread with a dead one's id must not find its objects.
#pragma once

namespace THRST {

// Arms the calling thread's end to call ReleaseCallerObjectsAtThreadEnd.
void ReleaseObjectsWhenThreadEnds();

// Lets go of the calling thread's objects in the process store; nothing once
// the store is gone.
void ReleaseCallerObjectsAtThreadEnd() noexcept;

}  // namespace THRST
