// Stand-in for a module that the process facts call but that is not part of
// the tree yet: the crypto module's error trace. The body is replaced by a
// call of the real module when it arrives; callers stay as they are.
#pragma once

#include <string>

namespace ZTSTD::FactSeams
{
    // Empties the crypto library's error queue into the trace.
    void TraceCryptoErrors(int nLine);
}
