#include "rovik/ombrel/messagedlg.h"

void RunMessageDialog(CWinApp& /*app*/, const CStringW& /*strCaption*/, const CStringW& /*strText*/)
{
    // The dialog is not built yet: the run ends as if the user had closed it.
}
