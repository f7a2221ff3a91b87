#include "common/ztappinit.h"

// The parameter module has no process-wide state yet: nothing to start or stop.
void ZTPAR_Initialize()
{
}

void ZTPAR_Deinitialize()
{
}
