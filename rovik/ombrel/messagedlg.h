// The message dialog (mode 0): a caption and a text with clickable links.
#pragma once

#include "afxlite/afxstr.h"
#include "afxlite/afxwinapp.h"

// Runs the dialog modally as the application's main window. It stores no
// answer; a withdrawal ends it with the quit code 2.
void RunMessageDialog(CWinApp& app, const CStringW& strCaption, const CStringW& strText);
