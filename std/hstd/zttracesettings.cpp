#include "std/hstd/zttracesettings.h"

// The registry and environment settings are not read yet: no level and no
// file name are found, so the caller's presets stay.
void ZTSTD_GetTraceInfo(std::wstring& /*wstrFileName*/, int& /*nLevel*/)
{
}
