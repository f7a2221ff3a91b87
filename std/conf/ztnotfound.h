// The two framework errors of a missing file: the file itself, or a folder
// of its path.
#pragma once

#include <cwchar>

#include "std/conv/ztconv.h"
#include "std/err/errcodes.h"
#include "std/err/error.h"

namespace ZTSTDCONF {

inline bool IsFileNotFound(ZTERR::Error* pError) {
    constexpr int kPathNotFound = 1205;
    const int nCode = pError->GetId();
    return std::wcscmp(ZTSTD_NonNullText(pError->GetModule()), L"ZTSTD") == 0 &&
           (nCode == ZTSTD_ERR::NotFound || nCode == kPathNotFound);
}

}  // namespace ZTSTDCONF
