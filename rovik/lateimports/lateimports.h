// Libraries that ombrel.exe links but that nothing before the first window
// calls (sockets and certificate stores, reached only from the crypto and
// SOAP libraries) are loaded at the first call of one of their functions
// instead of with the program: each function's import slot starts out
// pointing at a stub that loads the library, looks the function up, puts it
// into the slot and calls it. Later calls go through the slot straight to
// the library. Only ombrel.exe and the test of the stubs link them; a
// function missing from the table is imported the ordinary way.
#pragma once

// The function's address, its library loaded from the system folder (and kept
// for the rest of the process); written into the slot. A system library or
// function that is not there stops the process, as a failed import would
// have refused to start it.
void* OmbrelResolveLateImport(void* volatile* pSlot, const wchar_t* szwLibrary, const char* szName);
