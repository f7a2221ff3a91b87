#include "common/ztappinit.h"

// The main start-up's steps (locale, localised strings, reporters, busy
// handler, exception flags, product mode) are not built yet: nothing to do.
void ZTINITMAIN::InitMain_Init()
{
}

void ZTINITMAIN::InitMain_Deinit()
{
}
