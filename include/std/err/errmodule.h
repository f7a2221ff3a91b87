// Start and stop of the error module, called by the framework start-up.
#pragma once

// Creates (again) the error lock, the table lock, empty tables and the
// out-of-memory error, then registers the core tables: the "ZTSTD"
// templates, the "ZTSTD", "ZTDB" and "ZTSTDCONF" message texts. Errors can
// be raised before it runs: the module then starts itself on first use.
void ZTERR_ModuleInitialize();
// Unregisters the core tables in reverse and releases what the start made.
void ZTERR_ModuleDeinitialize();
