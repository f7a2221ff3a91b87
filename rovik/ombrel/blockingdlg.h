// The blocking-applications dialog (mode 2): Retry / Ignore / Cancel.
#pragma once

#include "afxlite/afxcmn.h"
#include "afxlite/afxdlg.h"
#include "afxlite/afxstr.h"
#include "afxlite/afxwinapp.h"
#include "common/vapm/vapm_procblock.h"
#include "rovik/ombrel/requestoutcome.h"

// Shows the agent's texts and the table of blocking applications; ends with
// IDRETRY (4), IDIGNORE (5) or IDCANCEL (2: Cancel, Esc, the close box).
class CBlockingProcessedDlg : public CDialog {
public:
    explicit CBlockingProcessedDlg(HICON hBigIcon, CWnd* pParent = nullptr);
    ~CBlockingProcessedDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    void OnRetry();
    void OnIgnore();
    void OnHelpCommand();

    void FillList();

    CListCtrl m_listProcesses;
    HICON m_hBigIcon;

public:
    ProcBlockInfo m_info;
    ProcBlockRows m_rows;

    DECLARE_MESSAGE_MAP()
};

// Reads the request of the given id, then runs the dialog modally as the
// application's main window; its result is the answer. A request that cannot
// be read raises a framework error before anything is shown.
RequestOutcome RunBlockingProcessesDialog(CWinApp& app, const CStringW& strRequestId);
