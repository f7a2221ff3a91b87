// Expansion of %NAME% references with the process environment.
#pragma once

#include <string>

namespace ZTSTD
{
    // Null raises "ZTSTD" 1187 "szwX"; a reference to a missing variable stays
    // as written; results of any length are returned whole.
    std::wstring ExpandEnvStrings(const wchar_t* szwX);
}
