#pragma once

#include <string>

// Joins two path parts: a backslash goes between them unless the first part is
// empty or already ends with a separator; the second part is taken as it is.
// Always returns true.
bool ZTSTD_PathAppend(const std::wstring& wstrFirst, const std::wstring& wstrSecond,
                      std::wstring& wstrResult);

// ZTSTD_PathAppend into a new string.
std::wstring ZTSTD_PathJoin(const std::wstring& wstrFirst, const std::wstring& wstrSecond);

// Splits a path into its folder (up to and including the last separator),
// the name and the extension (the last dot and what follows). A bare server
// name ("\\srv") and a last part of "." or ".." are all folder.
void ZTSTD_SplitPath(const std::wstring& wstrPath, std::wstring& wstrFolder, std::wstring& wstrName,
                     std::wstring& wstrExtension);

namespace ZTSTD {
// False (with a trace) when the name holds a character no file name may
// hold; a leading "\\?\" is skipped.
bool CheckFsObjectName(const std::wstring& wstrName);
}  // namespace ZTSTD

namespace ZTSTD_IO {
// Upper case, backslashes only, runs of separators collapsed: the form in
// which paths are compared, not opened.
std::wstring NormalizePath(const wchar_t* szwName);
}  // namespace ZTSTD_IO
