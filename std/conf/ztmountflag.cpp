// The cluster mount folder of the lock mirror is a configuration flag; the
// file layer declares its reader (include/std/io/ztcloudpath.h) and the
// flags define it here, as they do the other single-flag readers below them.
#include "std/io/ztcloudpath.h"

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztfocflags.h"
#include "std/io/ztpath.h"

std::wstring ZTSTD_IO::Init_SetupFileSemMirroringDir_ReadFlag() {
    try {
        const std::wstring wstrMount = ZTSTD::LoadFocStringFlag(L"ztfoc_data_mount", L"");
        if (wstrMount.empty())
            return std::wstring();
        return NormalizePath(wstrMount.c_str());
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(
            ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTSTD", "ZTSTD_IO::Init_SetupFileSemMirroringDir_ReadFlag"));
        return std::wstring();
    }
}
