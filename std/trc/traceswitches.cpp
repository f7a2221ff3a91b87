/*
 * Answers two yes-or-no switches for the tracer; the flush switch is read from the environment on
 * each call.
 */
#include "std/trc/traceswitches.h"

#include <cstdlib>

#include "std/base/ztmodes.h"

namespace ZTSTDTRC {

bool IsUnitTestModeForTrace() { return ZTSTD_IsUnitTestMode(); }
bool IsForceFlushTraces() { return ZTSTD::IsSwitchText(std::getenv("ZTCV_FORCE_FLUSH_TRACES")); }

}  // namespace ZTSTDTRC
