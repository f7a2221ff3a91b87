// OpenSSL's random numbers drawn from the system provider.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "std/ztcspwd/ztcspwd.h"

namespace ZTCSPWD {

// The provider calls in force (the system's unless a test set others).
const ZTCSPWD_ProviderCalls& ProviderCalls();

// Opens the provider; false (the error traced) when it cannot be had.
bool OpenProvider();
// Releases it (a failure is traced); nothing when none is open.
void CloseProvider();
bool HasProvider();

// Saves OpenSSL's method and installs the module's own one, then asks its
// status once; puts the saved one back.
void InstallRandMethod();
void RestoreRandMethod();

}  // namespace ZTCSPWD
