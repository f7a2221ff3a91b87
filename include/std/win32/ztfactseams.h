// Stand-ins for modules that the process facts and platform wrappers call but
// that are not part of the tree yet: the configuration flags. Each body is
// replaced by a call of the real module when it arrives; callers stay as
// they are.
#pragma once

#include <string>

namespace ZTSTD::FactSeams
{
    // The integer flag of section "external" (through the core flags when
    // bCoreFlags, else the registry ones). No flags stored yet: the default.
    int ReadExternalIntFlag(bool bCoreFlags, const wchar_t* szwName, int nDefault);

    // The string flag of section "ztfoc"; false when those flags cannot be
    // opened.
    bool ReadFocString(const wchar_t* szwName, const wchar_t* szwDefault, std::wstring& wstrValue);
}
