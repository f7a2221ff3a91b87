// The tolerant string reader of the request texts: anything malformed is empty.
#pragma once

#include <windows.h>

#include "afxlite/afxstr.h"

// A REG_SZ or REG_EXPAND_SZ value (not expanded), or the first string of a
// REG_MULTI_SZ value; empty when the value is missing, of another type, of odd
// size or without its terminating NUL(s).
CStringW ReadRegString(HKEY hKey, const wchar_t* szwValueName);
