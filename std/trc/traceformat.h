// The framework's own printf-like interpreter: validates every conversion
// against the kind of its argument and formats it into the line.
#pragma once

#include "std/trc/traceargs.h"
#include "std/trc/tracelinebuf.h"

namespace ZTSTDTRC {

// Appends the formatted text; a bad format or argument raises TraceError
// with what was formatted before it left in the line.
void InterpretFormat(TraceLineBuffer& line, const wchar_t* szwFormat, TraceArgs& args);

}  // namespace ZTSTDTRC
