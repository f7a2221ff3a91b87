#pragma once

#include <string>

// The process's trace file name and level. An output is written only when it
// has a value (a non-empty name, a non-zero level), so callers preset them.
void ZTSTD_GetTraceInfo(std::wstring& wstrFileName, int& nLevel);
