#include <atomic>

#include "std/base/ztinitorder.h"
#include "std/base/ztmodes.h"
#include "std/io/ztioretry.h"

namespace {
// Captured before the program starts, so that a test cannot lose the mode by
// changing its environment later.
struct UnitTestAtStart {
    const bool bOn = ZTSTD_IsUnitTestMode();
};
const UnitTestAtStart g_unitTestAtStart __attribute__((init_priority(ZTSTD_INIT_ORDER_FILE_UNIT_TEST)));

std::atomic<bool> g_bIoSuspended{false};
}  // namespace

bool ZTSTD_IO::IsFileUnitTestMode() { return g_unitTestAtStart.bOn || ZTSTD_IsUnitTestMode(); }

void ZTSTD_IO::SetIoSuspended(bool bSuspended) { g_bIoSuspended.store(bSuspended); }
bool ZTSTD_IO::IsIoSuspended() { return g_bIoSuspended.load(); }
