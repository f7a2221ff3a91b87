// The instance suffix that tells installations apart on one machine.
#pragma once

#include <string>

#include "std/base/ztnoncopyable.h"

// The process's instance suffix: the one set explicitly when not empty,
// otherwise the marker suffix. Empty for the main installation.
std::wstring ZTSTD_GetLlSuffix();

// Empty for an empty suffix, else "_" and the suffix: what instance-specific
// object, folder, registry and file names carry.
std::wstring ZTSTD_GetLlSuffixForNames();

// The suffix after the first argument "--stp", else ZTCSPX_ENV_SUFFIX, else
// empty. For the dump tool's command line; the process's suffix stays.
std::wstring ZTSTD_GetSuffixFromCommandLine(int argc, const wchar_t* const* argv);

namespace ZTSTD {

// Process-wide despite the name. A suffix beginning with "_" raises "ZTSTD"
// 1187 "szwSuffix"; null counts as empty.
void SetLlSuffixForThread(const wchar_t* szwSuffix);
// Stores the explicit suffix; the empty suffix lets the marker suffix apply.
void SetLlSuffix(const wchar_t* szwSuffix);
// The explicitly set suffix alone (empty when none).
std::wstring GetExplicitLlSuffix();

// First line of ".stpsuffix" beside the executable, read once per process.
std::wstring GetFileMarkerSuffix();
// The marker suffix of a given file (what GetFileMarkerSuffix reads), not
// cached: trailing tabs and line ends removed, cut to 255 characters; empty
// when the file is missing.
std::wstring ReadMarkerSuffixFile(const std::wstring& wstrPath);

// Scope with the suffix "ztfoc" (the failover-cluster file locks' set-up).
class AutoFocSuffix : NonCopyable {
public:
    AutoFocSuffix();
    ~AutoFocSuffix();

private:
    std::wstring m_wstrSaved;
};

}  // namespace ZTSTD
