#include "rovik/ombrel/blockingdlg.h"

#include "std/err/errapi.h"

void RunBlockingProcessesDialog(CWinApp& /*app*/, bool& /*bUseStoredAnswer*/)
{
    // The dialog is not built yet: the run ends as a request that cannot be read does.
    ZTSTD_ThrowLastErrorCode(ERROR_FILE_NOT_FOUND, __FILE__, __LINE__, true);
}
