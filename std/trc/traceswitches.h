// The environment switches the tracer reads at its start.
#pragma once

namespace ZTSTDTRC {

// ZTCS_UNIT_TEST is "1".
bool IsUnitTestModeForTrace();
// ZTCV_FORCE_FLUSH_TRACES is exactly "1".
bool IsForceFlushTraces();

}  // namespace ZTSTDTRC
