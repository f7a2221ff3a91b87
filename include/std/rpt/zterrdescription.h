// The one-paragraph description of an error that the program shows and
// reports: "#" and the code, the subcode, the localised message or the
// message; unless short, the data marker and the technical details.
#pragma once

#include <ostream>
#include <string>

#include "std/err/error.h"

namespace ZTERR {
struct ErrorDescription {
    Error* error;
    bool bShort;
};
}  // namespace ZTERR

// Nothing for a null error.
std::wostream& operator<<(std::wostream& out, const ZTERR::ErrorDescription& description);
