// Process-wide state of the error module (internal).
#pragma once

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/err/error.h"

namespace ZTERR {
// Both start themselves on first use when the module has not been started.
ZTSTD::CPointer<ZTSTD::CriticalSection> GetErrorLock();
ZTSTD::CPointer<ZTSTD::CriticalSection> GetTableLock();
// Empties both text registries (module start and stop). bStarted tells the
// registry that the core tables are the start's business from now on; until
// then its first use registers them itself, so early errors carry texts.
void ClearTextRegistries(bool bStarted);
void RegisterCoreTables();
}  // namespace ZTERR
