/*
 * Returns the ztfoc_data_mount flag as a normalised path, or empty text when the flag is empty or
 * when reading or normalising it raises an error, which is traced here.
 */
#include "std/io/ztcloudpath.h"

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"
#include "std/io/ztpath.h"
#include "std/hstd/ztfocflags.h"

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
