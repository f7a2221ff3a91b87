// Numbers to and from text, independent of the process's C locale.
#pragma once

#include <string>

// Decimal text; no digit grouping whatever locale is in force.
std::wstring ZTSTD_ToWStringU(unsigned nValue);
std::wstring ZTSTD_ToWStringI(int nValue);

// Whole text as a number: decimal, "0x" hexadecimal or leading-0 octal.
// False for null or empty text, for trailing characters and for values out
// of range; the value is stored only on success. Never raises.
bool ZTSTD_StrToLong(const wchar_t* szwText, long& nValue);
bool ZTSTD_StrToInt(const wchar_t* szwText, int& nValue);

// The number at the start of the text, read with a period as the decimal
// point; a comma is accepted in its place. *ppEnd (when given) receives where
// the number ends.
double ZTSTD_StrToDouble(const wchar_t* szwText, const wchar_t** ppEnd);
