// The XML form of the container, reached from the binary entry points.
#pragma once

#include "std/par/ztbinstream.h"

namespace ZTPAR {

void WriteParamsXml(CBinWriter& writer, Params* pParams);
// The options and the caller's format block are the binary form's: XML has no header.
void ReadParamsXml(CBinReader& reader, Params** ppParams);

}  // namespace ZTPAR
