// The process's table of translated texts, filled once at start-up from the
// string files beside the program and read by every translation.
#pragma once

#include <string>

namespace ZTSTD {
// The key under which the translation of a text is stored: "L_" and 22
// characters from the MD5 digest of the text's UTF-16 bytes.
std::string LocalizationKey(const wchar_t* szwText);
}  // namespace ZTSTD

// The framework's start creates the strings lock and with it translation; its
// stop empties the table and drops the lock, after which texts stay as
// written.
void ZTSTD_CreateStringsLock();
void ZTSTD_DestroyStringsLock();
bool ZTSTD_HasStringsLock();

// Under the strings lock; without the lock the process stops.
void ZTSTD_StoreLocalizedString(const std::string& strKey, const std::wstring& wstrText);
void ZTSTD_EmptyLocalizedStrings();
