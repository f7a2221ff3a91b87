// Folders of a test's own below the temporary folder, and reading back the
// line files helper programs leave in them.
#pragma once

#include <string>
#include <vector>

namespace agentdrv {

// A new empty folder, with a trailing backslash; remove it with RemoveTree.
std::wstring NewTempFolder(const std::wstring& prefix);
// The folder (given with its trailing backslash) and everything below it.
void RemoveTree(const std::wstring& folder);
// The UTF-8 file's lines, split at LF; a last line without one is dropped
// (the writer may have been cut off in it). Empty when it cannot be read.
std::vector<std::wstring> ReadLfLines(const std::wstring& path);

}  // namespace agentdrv
