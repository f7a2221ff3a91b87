// Stand-ins for modules that the process facts and platform wrappers call but
// that are not part of the tree yet: the path helpers
// and the crypto module's error trace. Each body is replaced by a call of the
// real module when it arrives; callers stay as they are.
#pragma once

#include <string>

namespace ZTSTD::FactSeams
{
    // The folder part of a path, up to and including its last separator
    // (the whole text for a bare network server name).
    std::wstring FolderOf(const std::wstring& wstrPath);

    // True when the path exists, false when it or its folder is missing;
    // other failures raise the Win32 error unmapped.
    bool IfExists3(const wchar_t* szwPath);

    // Empties the crypto library's error queue into the trace.
    void TraceCryptoErrors(int nLine);
}
