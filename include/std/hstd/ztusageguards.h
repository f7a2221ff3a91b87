// The usage guards that the framework start-up creates, and what they guard
// that has no module of its own: the default data root and the busy-handler
// entry. Users enter a guard without the initialisation lock; a change
// disallows the guard, waits for the users inside and allows it again.
#pragma once

#include <string>

#include "std/base/objectlock.h"

namespace ZTSTD {

// Null before the framework start-up created the guard and after its shut-down.
ObjectLock* GetDataRootGuard();
ObjectLock* GetReporterGuard();
ObjectLock* GetStartupGuard();

}  // namespace ZTSTD

// Start-up and shut-down steps (called under the initialisation lock).
void ZTSTD_CreateDataRootGuard();
void ZTSTD_ReleaseDataRootGuard();
void ZTSTD_CreateReporterGuard();
void ZTSTD_ReleaseReporterGuard();  // disallows it and waits for its users first
void ZTSTD_CreateStartupGuard();
void ZTSTD_ReleaseStartupGuard();

// The reporters live in a layer above the start-up: the reporting layer
// registers how they are taken down (no global reporter, the event-log
// reporter destroyed) when it installs one. The start-up and the shut-down
// call it; nothing happens while none is registered.
typedef void (*ZTSTD_ReporterResetFn)();
void ZTSTD_SetReporterResetHook(ZTSTD_ReporterResetFn pHook);
void ZTSTD_ResetReporters();

// The data root that applies when nothing else names one. Setting it without
// the data-root guard stops the process.
void ZTSTD_SetDefaultDataRoot(const wchar_t* szwRootDir);
std::wstring ZTSTD_GetDefaultDataRoot();

// The process-wide hook through which a subsystem reports a denial-of-service
// event (subsystem, code, description, file, line, severity).
typedef void (*ZTSTD_ServerBusyHandlerFn)(const wchar_t* szwSubsystem, const wchar_t* szwCode,
                                          const wchar_t* szwDescription, const char* szFile, int nLine,
                                          int nSeverity);
// Changes the entry under the start-up guard, waiting for running calls;
// without the guard the process stops.
void ZTSTD_SetServerBusyHandlerEntry(ZTSTD_ServerBusyHandlerFn pEntry);
ZTSTD_ServerBusyHandlerFn ZTSTD_GetServerBusyHandlerEntry();
// Calls the entry within a use of the start-up guard; false when the guard
// refused the use or no entry is set.
bool ZTSTD_CallServerBusyHandler(const wchar_t* szwSubsystem, const wchar_t* szwCode, const wchar_t* szwDescription,
                                 const char* szFile, int nLine, int nSeverity);
