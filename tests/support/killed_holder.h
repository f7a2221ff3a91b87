// A lock a dead process held: a holder child is started on it and killed
// while it holds.
#pragma once

#include <utility>

#include <gtest/gtest.h>

namespace testsupport {

// Holder: a lock helper child that is holding once constructed (IsHolding)
// and ends by Kill. Wrap the call in ASSERT_NO_FATAL_FAILURE.
template <class Holder, class... Args>
void KillWhileHolding(Args&&... args) {
    Holder holder(std::forward<Args>(args)...);
    ASSERT_TRUE(holder.IsHolding());
    holder.Kill();
}

}  // namespace testsupport
