// What the framework adds to the SOAP runtime: every error code it sets is
// traced with the runtime's position, the sockets it makes or accepts are
// never inheritable, and its memory comes from a private heap. The runtime
// reaches these through soapdefs.h and the build's rewrite of its source.
#pragma once

#include <winsock2.h>
#include <windows.h>

// One line in module "gsoap" when the process tracer admits the level.
void ZTSOAP_TraceError(int nLevel, int nCode, const char* szFunction, const char* szFile, int nLine);

// Whether the system takes the no-inheritance flag at socket creation; off
// at start-up, and turned off again when a creation with it fails.
void ZTSOAP_SetSupportInheritFlag(bool bSupported);
bool ZTSOAP_GetSupportInheritFlag();

// The low-fragmentation policy and termination on corruption for the heap;
// true when the policy was set (false for a null heap or an old system).
bool EnableHeapLfh(HANDLE hHeap);

// The runtime's private heap; null when it could not be created, and then
// the runtime uses the general heap.
HANDLE ZTSOAP_GetHeap();
