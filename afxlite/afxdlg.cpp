#include "afxlite/afxdlg.h"

#include "afxlite/afxwinapp.h"
#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"

namespace {

// The dialog whose CreateDialogParamW call is running on this thread: the
// messages that come before WM_INITDIALOG find their object through it.
thread_local CDialog* t_pDialogInCreation = nullptr;

struct CreationScope {
    explicit CreationScope(CDialog* pDlg) noexcept : m_pPrevious(t_pDialogInCreation) { t_pDialogInCreation = pDlg; }
    ~CreationScope() { t_pDialogInCreation = m_pPrevious; }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
    CDialog* m_pPrevious;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd) return;
    HWND hControl = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (!hControl) ZTSTD_THROW_WIN32(ERROR_CONTROL_ID_NOT_FOUND);
    rControl.m_hWnd = hControl;
}

CDialog::~CDialog()
{
    // A dialog object that goes while its window exists takes the window along.
    if (m_hWnd) DestroyWindow();
}

INT_PTR CDialog::DoModal()
{
    HWND hWndParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    m_bEndModal = false;
    m_nModalResult = -1;
    {
        CreationScope scope(this);
        const LPARAM lParam = reinterpret_cast<LPARAM>(this);
        HWND hWnd = m_pTemplate
            ? ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), m_pTemplate, hWndParent, &CDialog::DialogProc, lParam)
            : ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDHelp), hWndParent,
                                   &CDialog::DialogProc, lParam);
        if (!hWnd) {
            m_hWnd = nullptr;
            return -1;
        }
    }
    const bool bEnableParent = hWndParent && ::IsWindowEnabled(hWndParent);
    if (bEnableParent) ::EnableWindow(hWndParent, FALSE);

    RunModalLoop();

    if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    // A template without WS_VISIBLE shows once the queue first runs dry, as the
    // dialog manager's own modal loop does.
    bool bShowIdle = m_hWnd && !(GetStyle() & WS_VISIBLE);
    MSG msg{};
    while (!m_bEndModal && m_hWnd) {
        if (bShowIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ShowWindow(SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            bShowIdle = false;
        }
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) {
            const int nQuitCode = static_cast<int>(msg.wParam);
            if (CWinApp* pApp = AfxGetApp()) pApp->m_nQuitCode = nQuitCode;
            // Outer loops must see the quit message too.
            ::PostQuitMessage(nQuitCode);
            m_nModalResult = -1;
            return;
        }
        if (bGot == -1) {
            m_nModalResult = -1;
            return;
        }
        if (!::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEndModal = true;
    // A command sent from another thread is handled inside GetMessageW, which
    // would go on waiting for a posted message: wake the loop.
    if (m_hWnd) PostMessage(WM_NULL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    // The dialog manager turns Enter, Esc, the close box and WM_CLOSE into
    // IDOK / IDCANCEL; when that button is there but disabled the dialog does
    // not end through it (Windows refuses it, Wine does not).
    if (nID == IDOK || nID == IDCANCEL) {
        HWND hButton = GetDlgItem(static_cast<int>(nID));
        if (hButton && !::IsWindowEnabled(hButton)) return TRUE;
    }
    return OnCmdMsg(nID, nCode) ? TRUE : FALSE;
}

BOOL CDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    if (!pNMHDR) return FALSE;
    const AFX_MSGMAP_ENTRY* pEntry =
        FindMessageEntry(WM_NOTIFY, pNMHDR->code, static_cast<UINT>(pNMHDR->idFrom));
    return pEntry && DispatchEntry(*pEntry, wParam, lParam, pResult) ? TRUE : FALSE;
}

INT_PTR CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
        LRESULT lResult = 0;
        if (!OnNotify(wParam, lParam, &lResult)) return FALSE;
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, lResult);
        return TRUE;
    }
    case WM_NCDESTROY:
        OnNcDestroy();
        return FALSE;  // the dialog manager frees its own data on it
    default:
        break;
    }
    // Other messages: a map entry is a notification; the dialog manager's
    // default handling still runs.
    if (const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(message, 0, 0)) DispatchEntry(*pEntry, wParam, lParam, nullptr);
    return FALSE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!pDlg) {
        pDlg = message == WM_INITDIALOG ? reinterpret_cast<CDialog*>(lParam) : t_pDialogInCreation;
        if (!pDlg) return FALSE;
        pDlg->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(pDlg));
    }
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
    // Nothing may be thrown out of a window procedure: it would end the process.
    try {
        return pDlg->OnMessage(message, wParam, lParam);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(1, pError, L"AFX", "CDialog::DialogProc");
        // A dialog whose set-up failed is not shown as if it were whole.
        if (message == WM_INITDIALOG) pDlg->EndDialog(-1);
    }
    return FALSE;
}
