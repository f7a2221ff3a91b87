// CDialog: a modal dialog from a resource template, running its own message
// loop, with its messages routed through the message map.
#pragma once

#include <windows.h>

#include "afxlite/afxwnd.h"

class CDialog;

// What DoDataExchange is given; the dialogs only bind controls.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds the wrapper to the dialog's control nIDC (first call only); a missing
// control raises a framework error.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) noexcept
        : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}
    ~CDialog() override;

    // Runs DoModal on a template in memory instead of the resource; the
    // template must outlive DoModal.
    void InitModalIndirect(const DLGTEMPLATE* pTemplate) noexcept { m_pTemplate = pTemplate; }

    // Creates the dialog, runs its loop until EndDialog or WM_QUIT, destroys
    // it. The result is EndDialog's code; -1 when the dialog cannot be created
    // or the loop took WM_QUIT (its code goes to the application's m_nQuitCode
    // and the quit message is posted again for any outer loop).
    virtual INT_PTR DoModal();

    // Binds the controls (DoDataExchange); true lets the dialog manager set
    // the focus.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop with the code; the window goes when DoModal returns.
    void EndDialog(int nResult);

    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    // WM_COMMAND: the map first, then the standard IDOK / IDCANCEL handling.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: true when a map entry handled it; *pResult is the answer.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void RunModalLoop();

    const DLGTEMPLATE* m_pTemplate = nullptr;
    bool m_bEndModal = false;
    INT_PTR m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()
};
