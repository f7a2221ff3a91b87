// The environment switches the tracer reads at its start. Stand-in until the
// framework's switch module is in the tree; then these forward to it.
#pragma once

namespace ZTSTDTRC {

// ZTCS_UNIT_TEST is "1".
bool IsUnitTestModeForTrace();
// ZTCV_FORCE_FLUSH_TRACES is exactly "1".
bool IsForceFlushTraces();

}  // namespace ZTSTDTRC
