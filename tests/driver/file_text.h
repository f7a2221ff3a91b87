// Files the program under test wrote (trace files), read back for checks.
#pragma once

#include <string>
#include <vector>

namespace agentdrv {

// The whole file as bytes; empty when it cannot be opened. Other writers may
// keep it open.
std::string ReadFileBytes(const std::wstring& path);

// UTF-8 text split at CR LF; a last line without its CR LF ends in
// "<no CR LF>", so a cut line shows in the checks.
std::vector<std::wstring> Utf8CrLfLines(const std::string& utf8);

}  // namespace agentdrv
