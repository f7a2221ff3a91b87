// The product mode (1, 2 or 4) that the configuration flags and the limits
// table consult; 4 until it is loaded or set.
#pragma once

#include <functional>

// Another mode raises "ZTSTD" 1187 "nTqpMode".
void ZTSTD_SetTqpMode(int nTqpMode);
int ZTSTD_GetTqpMode();

// Reads the mode from its configuration flag. Never raises: a bad or
// unreadable flag is traced and the mode stays as it was. Defined with the
// configuration flags (std/conf), which build on this module.
void ZTSTD_LoadTqpMode();

namespace ZTSTD
{
    // The load with the flag read by readFlag (given the default 4).
    void LoadTqpModeFrom(const std::function<int(int nDefault)>& readFlag);
}
