// The message dialog (mode 0): a caption and a text with clickable links.
#pragma once

#include "afxlite/afxcmn.h"
#include "afxlite/afxdlg.h"
#include "afxlite/afxstr.h"
#include "afxlite/afxwinapp.h"
#include "rovik/ombrel/requestoutcome.h"

class COmbrelDlg : public CDialog {
public:
    COmbrelDlg(const CStringW& strCaption, const CStringW& strText, HICON hIcon);
    ~COmbrelDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnLink(NMHDR* pNMHDR, LRESULT* pResult);
    // Any timer: the withdrawal check.
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnHelp() {}

private:
    // Links are clickable only where the system's OLE dialog library loads.
    bool SwitchOnLinkDetection();

    CRichEditCtrl m_richEdit;
    HICON m_hIcon;
    CStringW m_strCaption;
    CStringW m_strText;
    UINT_PTR m_nTimerId = 0;
    bool m_bLinks = false;

    DECLARE_MESSAGE_MAP()
};

// Runs the dialog modally as the application's main window. It stores no
// answer; its ending is the quit code (2 when withdrawn, 0 when closed).
RequestOutcome RunMessageDialog(CWinApp& app, const CStringW& strCaption, const CStringW& strText);
