#pragma once

#include <string>

// Joins two path parts: a backslash goes between them unless the first part is
// empty or already ends with a separator; the second part is taken as it is.
// Always returns true.
bool ZTSTD_PathAppend(const std::wstring& wstrFirst, const std::wstring& wstrSecond,
                      std::wstring& wstrResult);

// ZTSTD_PathAppend into a new string.
std::wstring ZTSTD_PathJoin(const std::wstring& wstrFirst, const std::wstring& wstrSecond);
