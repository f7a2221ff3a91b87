// The two media behind the factory, and what their operations share.
#pragma once

#include <string>

#include "std/conf/ztconfigflags.h"

namespace ZTSTD::ConfFlags {

// New storages with one reference for the caller; null when out of memory.
ConfigFlags* NewRegistryStorage(const std::wstring& wstrKey);
ConfigFlags* NewFileStorage(const wchar_t* szwProduct, const wchar_t* szwVersion, const wchar_t* szwSection,
                            int nRootKind);

// "ZTSTD" 1187 "szwName" unless IsValidConfigFlagName.
void CheckFlagName(const wchar_t* szwName);
// The same, and in the file storage also not ".lock" (the folder's lock
// file) nor "~X~" (the temporary file of flag X, which a save of X would
// truncate and rename away).
void CheckFileFlagName(const wchar_t* szwName);
// The bytes as upper-case hexadecimal digits, two per byte.
std::wstring HexText(const void* pData, size_t nSize);
std::wstring HexText(MemoryChunk* pChunk);

}  // namespace ZTSTD::ConfFlags
