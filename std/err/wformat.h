// The C run-time's own bounded wide formatter (MSVC conversions: %s is wide
// in wide functions, %hs narrow), not MinGW's C99 one.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace ZTERR {
// Returns the count written, N when the text fills the buffer exactly (no
// terminator), -1 when it does not fit.
int CrtVsnwprintf(wchar_t* pBuffer, size_t nCount, const wchar_t* szwFormat, va_list args);
}
