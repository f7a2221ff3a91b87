// Creation shared by the raise and create functions (internal).
#pragma once

#include <cstdarg>

#include "std/err/error.h"

namespace ZTERR {
// A new error with one reference, never null: without memory the pre-made
// out-of-memory error. bFormat false keeps the text verbatim as the message.
Error* CreateErrorV(const LocParams* pLoc, const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                    const wchar_t* szwText, va_list args, bool bFormat = true);
Error* CreateErrorVerbatim(const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                           const wchar_t* szwText);
[[noreturn]] void Throw(Error* pError);
// The pre-made out-of-memory error with a reference for the caller; aborts
// the process when not even that exists.
Error* OutOfMemoryInstead();
}  // namespace ZTERR
