#include "afxlite/afxwnd.h"

#include "afxlite/afxwinapp.h"

namespace {

// The application must never keep pointing at a window that is gone.
void ForgetAsMainWindow(const CWnd* pWnd)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == pWnd) pApp->m_pMainWnd = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    ForgetAsMainWindow(this);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY clears m_hWnd through OnNcDestroy when the window procedure is ours.
    const BOOL bResult = ::DestroyWindow(m_hWnd);
    if (bResult) m_hWnd = nullptr;
    return bResult;
}

void CWnd::OnNcDestroy()
{
    ForgetAsMainWindow(this);
    m_hWnd = nullptr;
}
