// Writes a whole parameter container to the trace as an indented tree, one
// line per entry with its type and value; values under the names known to
// carry secrets show "<sensitive data>" instead.
#pragma once

#include <string>
#include <vector>

#include "std/par/ztparams.h"

namespace ZTPAR {

// The dump with no extra sensitive names.
void LogParams(Params* pParams);

}  // namespace ZTPAR

// Lines at level 3 in module "ZTPAR"; no work at all below that level or
// without a process tracer. Names in vecExtraSensitive are hidden too (exact,
// case-sensitive). Never throws: a failure part-way ends the dump with a
// caught-error trace.
void ZTPARLOG_LogParams3(ZTPAR::Params* pParams, const std::vector<std::wstring>& vecExtraSensitive);
