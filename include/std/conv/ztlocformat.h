// The translated-text functions in the framework heap-string form.
#pragma once

#include "std/err/error.h"

// Each result is a new framework heap string (*ppwszResult must be null);
// "ZTSTD" 1183 when the heap has no room for it.
void ZTSTD_FormatInserts(const wchar_t* szwFormat, const wchar_t** pArgs, int nCount, wchar_t** ppwszResult);
void ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, wchar_t** ppwszResult, const wchar_t* szwDefaultText);
bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, wchar_t** ppwszResult);
