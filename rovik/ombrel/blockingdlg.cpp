/*
 * Shows the applications that block an operation and returns the user's choice.
 * RunBlockingProcessesDialog fills the dialog's texts and rows before DoModal, OnInitDialog copies
 * them into the controls, and each button handler ends the dialog with its own id, which travels
 * back as the answer.
 */
#include "rovik/ombrel/blockingdlg.h"

#include <string>

#include "rovik/ombrel/blockingdlg_res.h"
#include "rovik/ombrel/globals.h"

namespace {

// Full-row selection, sub-item images, info tips, label tips, double buffering.
constexpr DWORD kListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP | LVS_EX_LABELTIP
                             | LVS_EX_DOUBLEBUFFER;
// The sum of 0x20, 0x2, 0x400, 0x4000 and 0x10000, in the order listed above.
static_assert(kListExStyle == 0x14422);

// The columns share this many pixels evenly.
constexpr unsigned kListWidth = 410;

}  // namespace

BEGIN_MESSAGE_MAP(CBlockingProcessedDlg, CDialog)
    ON_BN_CLICKED(IDIGNORE, &CBlockingProcessedDlg::OnIgnore)
    ON_BN_CLICKED(IDRETRY, &CBlockingProcessedDlg::OnRetry)
    ON_BN_CLICKED(IDCANCEL, &CBlockingProcessedDlg::OnCancel)
    ON_MESSAGE_VOID(WM_DESTROY, &CWnd::OnDestroy)
    ON_COMMAND(ID_HELP, &CBlockingProcessedDlg::OnHelpCommand)
END_MESSAGE_MAP()

CBlockingProcessedDlg::CBlockingProcessedDlg(HICON hBigIcon, CWnd* pParent)
    : CDialog(IDD_BLOCKING_PROCESSES, pParent), m_hBigIcon(hBigIcon)
{
}

CBlockingProcessedDlg::~CBlockingProcessedDlg() = default;

void CBlockingProcessedDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BLOCKING_LIST, m_listProcesses);
}

BOOL CBlockingProcessedDlg::OnInitDialog()
{
    // Must come first: the base class runs DoDataExchange, which binds m_listProcesses to its
    // window, and the list calls below need that.
    CDialog::OnInitDialog();
    SetIcon(m_hBigIcon, TRUE);

    // The agent's texts replace the template's, empty ones too.
    SetWindowText(m_info.wstrCaption.c_str());
    SetDlgItemText(IDC_BLOCKING_HEADCAPT, m_info.wstrHeadCaption.c_str());
    SetDlgItemText(IDC_BLOCKING_HEADDESC, m_info.wstrHeadDesc.c_str());
    SetDlgItemText(IDRETRY, m_info.wstrRetryBtn.c_str());
    SetDlgItemText(IDIGNORE, m_info.wstrIgnoreBtn.c_str());
    SetDlgItemText(IDCANCEL, m_info.wstrCancelBtn.c_str());

    // The first argument is the mask, so other extended styles keep their state.
    m_listProcesses.SetExtendedStyle(kListExStyle, kListExStyle);
    FillList();

    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

void CBlockingProcessedDlg::FillList()
{
    const std::vector<std::wstring>& headers = m_info.vecColumnHeaders;
    // Without headers there are no columns to share the width.
    if (!headers.empty()) {
        // Integer division drops the remainder: three headers get 136 pixels each and 2 stay
        // unused.
        const int nWidth = static_cast<int>(kListWidth / headers.size());
        for (size_t i = 0; i < headers.size(); ++i)
            m_listProcesses.InsertColumn(static_cast<int>(i), headers[i].c_str(), LVCFMT_LEFT, nWidth);
    }
    for (const ProcBlockRow& row : m_rows) {
        // An empty row has no first cell to name the item.
        if (row.empty()) continue;
        // The list sorts the item in: its sub-items go where it landed.
        const int nItem = m_listProcesses.InsertItem(m_listProcesses.GetItemCount(), row[0].c_str());
        // A failed insert returns -1, so there is no item to carry the other cells.
        if (nItem < 0) continue;
        for (size_t nSubItem = 1; nSubItem < row.size(); ++nSubItem)
            m_listProcesses.SetItemText(nItem, static_cast<int>(nSubItem), row[nSubItem].c_str());
    }
}

void CBlockingProcessedDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Ends directly, without a data exchange: the dialog has no input to read back, only the button's
// id.
void CBlockingProcessedDlg::OnRetry()
{
    EndDialog(IDRETRY);
}

void CBlockingProcessedDlg::OnIgnore()
{
    EndDialog(IDIGNORE);
}

// Help has nothing to show here.
void CBlockingProcessedDlg::OnHelpCommand() {}

RequestOutcome RunBlockingProcessesDialog(CWinApp& app, const CStringW& strRequestId)
{
    CBlockingProcessedDlg dlg(g_hProgramIcon);
    // Reads before the dialog becomes the main window, so an exception here leaves m_pMainWnd as
    // it was.
    ReadProcBlockInfo(strRequestId.GetString(), dlg.m_info, dlg.m_rows);
    app.m_pMainWnd = &dlg;
    return RequestOutcome::Answer(static_cast<int>(dlg.DoModal()));
}
