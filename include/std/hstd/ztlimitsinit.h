// The limits table's start and stop, as the framework start-up calls them.
// Defined with the table (std/limits), which reads configuration flags and so
// builds on this module.
#pragma once

// Counted under the initialisation lock: the first call builds the table from
// its built-in values and the "ZTLIM" flags. A failure of the build stops the
// process.
void ZTLIM_Initialize();

namespace ZTLIM {
// Undoes one ZTLIM_Initialize; the last one empties the table, so a later
// build reads the flags again. Without a matching initialisation it does nothing.
void DeinitLimits();
}  // namespace ZTLIM
