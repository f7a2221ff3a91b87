#include "rovik/ombrel/messagedlg.h"

#include <string>

#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/messagedlg_link.h"
#include "rovik/ombrel/messagedlg_res.h"
#include "rovik/ombrel/request.h"
#include "std/base/ztunique.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"
#include "std/io/ztmodulepath.h"

namespace {

constexpr UINT_PTR kWithdrawalTimerId = 1;
constexpr UINT kWithdrawalPeriodMs = 2000;

// A bare file name would be searched for along the DLL path.
bool HasDirectoryPart(const std::wstring& wstrPath)
{
    std::wstring wstrFolder, wstrName, wstrExtension;
    ZTSTD_SplitPath(wstrPath, wstrFolder, wstrName, wstrExtension);
    return !wstrFolder.empty();
}

}  // namespace

BEGIN_MESSAGE_MAP(COmbrelDlg, CDialog)
    ON_BN_CLICKED(IDC_MESSAGE_OK, &COmbrelDlg::OnOK)
    ON_NOTIFY(EN_LINK, IDC_MESSAGE_TEXT, &COmbrelDlg::OnLink)
    ON_MESSAGE_VOID(WM_DESTROY, &COmbrelDlg::OnDestroy)
    ON_MESSAGE_TIMER(&COmbrelDlg::OnTimer)
    ON_COMMAND(ID_HELP, &COmbrelDlg::OnHelp)
END_MESSAGE_MAP()

COmbrelDlg::COmbrelDlg(const CStringW& strCaption, const CStringW& strText, HICON hIcon)
    : CDialog(IDD_OMBREL_DIALOG), m_hIcon(hIcon), m_strCaption(strCaption), m_strText(strText)
{
}

COmbrelDlg::~COmbrelDlg() = default;

void COmbrelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MESSAGE_TEXT, m_richEdit);
}

bool COmbrelDlg::SwitchOnLinkDetection()
{
    const std::wstring wstrPath = ZTSTD::GetSysModulePath(L"oledlg.dll");
    ZTSTDTRC::Trace(4, L"DLL_PORT", L"%hs(%ls)", "ZT_DL_LOAD_LIBRARY_EX", wstrPath.c_str());
    if (!HasDirectoryPart(wstrPath)) return false;
    // Loaded only to see that it loads.
    const ZTSTD::UniqueModule module(::LoadLibraryExW(wstrPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return false;
    m_bLinks = true;
    m_richEdit.SetEventMask(ENM_LINK | ENM_CHANGE);
    m_richEdit.SetAutoURLDetect(TRUE);
    return true;
}

BOOL COmbrelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SwitchOnLinkDetection();
    SetIcon(m_hIcon, TRUE);
    // Both texts replace the template's, also when empty.
    SetWindowText(m_strCaption);
    m_richEdit.SetWindowText(m_strText);
    m_richEdit.SetBackgroundColor(FALSE, ::GetSysColor(COLOR_INFOBK));
    // Posted: the dialog manager selects the focused control's text after this.
    m_richEdit.PostMessage(EM_SETSEL, 0, 0);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::EnableMenuItem(GetSystemMenu(FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    m_nTimerId = SetTimer(kWithdrawalTimerId, kWithdrawalPeriodMs);
    return TRUE;
}

void COmbrelDlg::OnLink(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (!m_bLinks) return;
    *pResult = 0;
    const ENLINK* pLink = reinterpret_cast<const ENLINK*>(pNMHDR);
    switch (pLink->msg) {
    case WM_LBUTTONDOWN: {
        wchar_t szwLink[kLinkBufferChars] = {};
        // Cut at the buffer: a longer link opens as far as it fits.
        m_richEdit.GetTextRange(pLink->chrg.cpMin, pLink->chrg.cpMax, szwLink, kLinkBufferChars);
        OpenLinkTarget(szwLink, SW_SHOWNORMAL);
        *pResult = 1;
        break;
    }
    case WM_LBUTTONUP:
        // The press opened the link; the control must not act on the release.
        *pResult = 1;
        break;
    default:
        break;
    }
}

void COmbrelDlg::OnTimer(UINT_PTR /*nIDEvent*/)
{
    if (IsRequestWithdrawn()) ::PostQuitMessage(2);
}

void COmbrelDlg::OnDestroy()
{
    if (m_nTimerId != 0) {
        KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    CDialog::OnDestroy();
}

RequestOutcome RunMessageDialog(CWinApp& app, const CStringW& strCaption, const CStringW& strText)
{
    COmbrelDlg dlg(strCaption, strText, g_hProgramIcon);
    app.m_pMainWnd = &dlg;
    // The ending is the code of the quit message that ended the loop, not the
    // result: the loop leaves it with the application.
    dlg.DoModal();
    return RequestOutcome::QuitCode(app.m_nQuitCode);
}
