// The two media behind the factory, and what their operations share.
#pragma once

#include <cstddef>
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

// A file flag's integer text, whole: first as unsigned with automatic base
// (0x hexadecimal, leading 0 octal), then as signed. False when neither
// reading takes the whole text (an empty text, a line end after the digits)
// or the value is out of range; the value is stored only on success.
bool ParseFileFlagInteger(const wchar_t* szwText, long& nValue);
bool ParseFileFlagInteger(const wchar_t* szwText, __int64& nValue);
// The file storage's text forms: UTF-8 without a byte-order mark, and back
// up to the first zero byte without error checking.
std::string Utf8OfText(const std::wstring& wstrText);
std::wstring TextOfUtf8(const char* pBytes, size_t nBytes);

}  // namespace ZTSTD::ConfFlags
