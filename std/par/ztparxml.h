// The XML form of the container, reached from the binary entry points.
#pragma once

#include <cstdint>

#include "std/par/ztbinstream.h"

namespace ZTPAR {

void WriteParamsXml(CBinWriter& writer, Params* pParams);
void ReadParamsXml(CBinReader& reader, uint32_t dwOptions, SerFormat* pFormat, Params** ppParams);

}  // namespace ZTPAR
