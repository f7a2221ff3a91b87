// The failover cluster's string flags (section "ztfoc" of ".core",
// ".independent", root kind 2), for the data roots and the host facts.
// Defined with the configuration flags (std/conf), which build on this module.
#pragma once

#include <string>

namespace ZTSTD {
// The flag's text, the default when it cannot be read. Opening the flags may
// raise (the factory's errors); a storage that cannot be had fails the
// assertion "!!pSettings".
std::wstring LoadFocStringFlag(const wchar_t* szwName, const wchar_t* szwDefault);
}  // namespace ZTSTD
