// Start and stop of the error module, called by the framework start-up.
#pragma once

// The start's two halves, for the start-up sequence: the error lock, the
// table lock, empty tables and the out-of-memory error first; the core tables
// (the "ZTSTD" templates, the "ZTSTD", "ZTDB" and "ZTSTDCONF" message texts)
// later. Errors can be raised before either: the module then starts itself on
// first use.
void ZTERR_ModuleStart();
void ZTERR_RegisterCoreTexts();
// The stop's halves in the shut-down's order: the core tables are
// unregistered ("ZTSTDCONF", "ZTDB", "ZTSTD", then the templates), later the
// tables are emptied and the locks and the out-of-memory error released.
void ZTERR_UnregisterCoreTexts();
void ZTERR_ModuleStop();

// Both halves at once.
void ZTERR_ModuleInitialize();
void ZTERR_ModuleDeinitialize();
