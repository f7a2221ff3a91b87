// Environment variables whose values the trace file never shows.
#pragma once

#include <cstddef>

namespace ZTSTDTRC {

// True for a name of the sensitive-name list. Windows environment names are
// case-insensitive, so the comparison ignores case: "db_password" is the
// same variable as "DB_PASSWORD".
bool IsSensitiveEnvName(const wchar_t* pName, size_t nChars);

}  // namespace ZTSTDTRC
