#pragma once

// Counted start and stop of the framework's process-wide modules, under the
// initialisation lock: only the first ZTSTD_Initialize starts them and only
// the matching last ZTSTD_Deinitialize stops them; an unmatched
// ZTSTD_Deinitialize does nothing.
void ZTSTD_Initialize();
void ZTSTD_Deinitialize();

// Number of ZTSTD_Initialize calls not yet matched (for diagnostics and tests).
long ZTSTD_GetInitCount();
