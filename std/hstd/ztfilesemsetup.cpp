/*
 * Chooses the source and destination folders for file-semaphore mirroring and passes them on, or
 * does nothing when mirroring is off.
 */
#include "std/hstd/ztfilesemsetup.h"

#include <string>

#include "std/base/ztmodes.h"
#include "std/hstd/ztdataroot.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztpath.h"
#include "std/time/ztdbgtime.h"

void ZTSTD_IO::Init_SetupFileSemMirroringDir() {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_IO::Init_SetupFileSemMirroringDir", 1);
    if (!IsFileSemMirroring())
        return;
    std::wstring wstrSource;
    std::wstring wstrDestination;
    if (IsCloudStorageTest() || ZTSTD_IsAaCluster()) {
        const std::wstring wstrTemplate = ZTSTD_GetDefaultDataPath();
        // The flag separates the two: false asks for the shared folder, true for the node's own.
        wstrSource = NormalizePath(ZTSTD_GetDefaultDir(wstrTemplate, false).c_str());
        wstrDestination = ZTSTD_GetDefaultDir(wstrTemplate, true);
    } else if (ZTSTD_IsUnitTestMode()) {
        wstrSource = Init_SetupFileSemMirroringDir_ReadFlag();
        wstrDestination = ZTSTD_GetDataRoot(true);
    } else {
        // Stays alive over both reads below, so they run under the same suffix setting, and ends
        // before the folders are set.
        ZTSTD::AutoFocSuffix focSuffix;
        wstrSource = Init_SetupFileSemMirroringDir_ReadFlag();
        wstrDestination = ZTSTD_GetDataRoot(true);
    }
    SetFileSemMirrorDirs(wstrSource, wstrDestination);
}
