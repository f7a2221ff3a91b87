#include "std/trc/traceswitches.h"

#include <cstdlib>
#include <cstring>

namespace ZTSTDTRC {

namespace {
bool IsSet(const char* szName) {
    const char* sz = getenv(szName);
    return sz && strcmp(sz, "1") == 0;
}
}  // namespace

bool IsUnitTestModeForTrace() { return IsSet("ZTCS_UNIT_TEST"); }
bool IsForceFlushTraces() { return IsSet("ZTCV_FORCE_FLUSH_TRACES"); }

}  // namespace ZTSTDTRC
