/*
 * Reads the ztfoc_data_mount setting as a normalised path, and gives an empty string when it is
 * missing, empty or cannot be read.
 */
#include "std/io/ztcloudpath.h"

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"
#include "std/io/ztpath.h"
#include "std/win32/ztfactseams.h"

std::wstring ZTSTD_IO::Init_SetupFileSemMirroringDir_ReadFlag() {
    try {
        std::wstring wstrMount;
        // Empty text must be caught here, because NormalizePath throws on it.
        if (!ZTSTD::FactSeams::ReadFocString(L"ztfoc_data_mount", L"", wstrMount) || wstrMount.empty())
            return std::wstring();
        return NormalizePath(wstrMount.c_str());
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(
            ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTSTD", "ZTSTD_IO::Init_SetupFileSemMirroringDir_ReadFlag"));
        return std::wstring();
    }
}
