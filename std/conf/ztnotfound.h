// The two framework errors of a missing file: the file itself, or a folder
// of its path.
#pragma once

#include "std/err/errcatch.h"
#include "std/err/errcodes.h"

namespace ZTSTDCONF {

inline bool IsFileNotFound(ZTERR::Error* pError) {
    return ZTERR_IsStdError(pError, ZTSTD_ERR::NotFound) || ZTERR_IsStdError(pError, ZTSTD_ERR::PathNotFound);
}

}  // namespace ZTSTDCONF
