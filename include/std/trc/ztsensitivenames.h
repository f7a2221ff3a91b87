// Names whose values are secrets (passwords, tokens, client secrets, proxy
// settings that carry credentials): the trace never shows their values.
#pragma once

#include <span>

namespace ZTSTDTRC {

// The 53 names, exactly as the programs spell them.
std::span<const wchar_t* const> SensitiveNameTable();

}  // namespace ZTSTDTRC
