/*
 * Runs small in-memory dialog templates through CDialog::DoModal and checks its result, quit
 * handling, timers, commands from another thread, the showing of a hidden dialog and list control
 * binding. A test stores a set-up function in TestDialog::m_onInit before calling DoModal;
 * OnInitDialog runs it once the window exists, and it posts or starts whatever ends the loop
 * later. The handlers reached through the message map leave their traces in public members, which
 * the test reads after DoModal has returned. A set-up that arranges no ending would leave DoModal
 * waiting.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "afxlite/afxcmn.h"
#include "afxlite/afxdlg.h"
#include "afxlite/afxinit.h"
#include "afxlite/afxwinapp.h"

namespace {

constexpr int kListId = 1005;
constexpr int kButtonId = 1004;

// A dialog template in memory: OK and Cancel (both disabled when asked), one
// more button and a list view.
class DialogTemplate {
public:
    // The default style contains WS_VISIBLE; a caller that wants a dialog hidden at creation
    // passes a style without it.
    explicit DialogTemplate(bool bDisabledStandardButtons, DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
    {
        DLGTEMPLATE dlg{};
        // DS_SETFONT announces the point size and face name that follow the title. Without it
        // those words would be read as the start of the first item.
        dlg.style = dwStyle | DS_SETFONT | DS_MODALFRAME;
        // Must equal the number of Button and Item calls below: three buttons and one list view.
        dlg.cdit = 4;
        dlg.cx = 200;
        dlg.cy = 120;
        Append(&dlg, sizeof(dlg));
        Word(0);  // no menu
        Word(0);  // standard class
        Text(L"test dialog");
        // Point size of the font; the face name has to follow directly.
        Word(8);
        Text(L"MS Shell Dlg");
        const DWORD dwDisabled = bDisabledStandardButtons ? WS_DISABLED : 0;
        Button(IDOK, L"OK", WS_VISIBLE | dwDisabled);
        Button(IDCANCEL, L"Cancel", WS_VISIBLE | dwDisabled);
        Button(kButtonId, L"Go", WS_VISIBLE | WS_TABSTOP);
        Item(kListId, WS_VISIBLE | WS_BORDER | LVS_REPORT, L"SysListView32", L"");
    }
    // Points into m_words, so it holds only while this object lives and nothing more is appended.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    // Rounds the byte count up to whole words: the 18 bytes of a DLGTEMPLATE take 9 words, an odd
    // count would leave one zero byte of padding.
    void Append(const void* p, size_t cb)
    {
        const size_t nOld = m_words.size();
        m_words.resize(nOld + (cb + 1) / 2);
        std::memcpy(&m_words[nOld], p, cb);
    }
    void Word(WORD w) { m_words.push_back(w); }
    // The terminating NUL is stored too, as the template format needs it: "OK" takes 3 words.
    void Text(const wchar_t* psz) { Append(psz, (std::wcslen(psz) + 1) * sizeof(wchar_t)); }
    // Each item header must begin on a DWORD boundary, that is at an even word index. The header,
    // menu, class, title and font take 9 + 2 + 12 + 1 + 13 = 37 words, so one zero is added and
    // the first button starts at word 38.
    void Align() { if (m_words.size() % 2) m_words.push_back(0); }
    // The buttons all share one position, which does no harm because the tests post or send
    // WM_COMMAND and do not click.
    void Button(int nId, const wchar_t* pszText, DWORD dwStyle)
    {
        Align();
        DLGITEMTEMPLATE item{ WS_CHILD | BS_PUSHBUTTON | dwStyle, 0, 4, 4, 40, 14, static_cast<WORD>(nId) };
        Append(&item, sizeof(item));
        // 0xFFFF says that the class is given by a number instead of a name; 0x0080 is the
        // system's number for a button.
        Word(0xFFFF);
        Word(0x0080);
        Text(pszText);
        // No creation data; the word must be there all the same.
        Word(0);
    }
    void Item(int nId, DWORD dwStyle, const wchar_t* pszClass, const wchar_t* pszText)
    {
        Align();
        DLGITEMTEMPLATE item{ WS_CHILD | dwStyle, 0, 4, 30, 190, 80, static_cast<WORD>(nId) };
        Append(&item, sizeof(item));
        Text(pszClass);
        Text(pszText);
        Word(0);
    }
    std::vector<WORD> m_words;
};

// A dialog whose set-up is given by each test; records what reached its map.
class TestDialog : public CDialog {
public:
    // No resource id is given, since the template comes from memory through InitModalIndirect.
    explicit TestDialog(const DialogTemplate& dlgTemplate) : CDialog(0)
    {
        InitModalIndirect(dlgTemplate.Get());
    }
    BOOL OnInitDialog() override
    {
        // The base goes first because it runs the data exchange, so m_list is already bound when
        // m_onInit uses it.
        CDialog::OnInitDialog();
        if (m_onInit) m_onInit(*this);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kListId, m_list); }
    // 42 differs from IDOK and IDCANCEL, so this result can only come from the mapped button.
    void OnGo() { EndDialog(42); }
    void OnTimer(UINT_PTR nId)
    {
        // Stopped at once, so that one SetTimer gives one entry in m_timers.
        KillTimer(nId);
        m_timers.push_back(nId);
        // Read before EndDialog, which may hide the window.
        m_bVisibleAtTimer = ::IsWindowVisible(m_hWnd) != FALSE;
        EndDialog(7);
    }
    void OnDestroy()
    {
        m_bDestroyed = true;
        CDialog::OnDestroy();
    }

    // May stay empty; OnInitDialog then skips it.
    std::function<void(TestDialog&)> m_onInit;
    CListCtrl m_list;
    std::vector<UINT_PTR> m_timers;
    bool m_bDestroyed = false;
    bool m_bVisibleAtTimer = false;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_BN_CLICKED(kButtonId, &TestDialog::OnGo)
    ON_MESSAGE_TIMER(&TestDialog::OnTimer)
    ON_MESSAGE_VOID(WM_DESTROY, &TestDialog::OnDestroy)
END_MESSAGE_MAP()

class CDialogTest : public ::testing::Test {
protected:
    // The template names SysListView32, so the class must be registered before the first dialog is
    // made.
    static void SetUpTestSuite() { AfxInitRichEdit(); }
    void TearDown() override
    {
        // A loop that took WM_QUIT posts it again; the next test starts clean.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }
    CWinApp m_app;
};

// Posts instead of sending: during OnInitDialog the modal loop has not begun, so the commands wait
// in the queue and are then handled in the order posted.
void PostCommand(CDialog& dlg, int nId)
{
    dlg.PostMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(nId)));
}

TEST_F(CDialogTest, ResultOfEachEnding)
{
    struct Case {
        const char* szName;
        bool bDisabledStandard;
        std::vector<int> vecCommands;
        INT_PTR nExpected;
    };
    // In the last row IDOK and IDCANCEL arrive before the mapped button. Were either accepted,
    // DoModal would give 1 or 2 instead of 42.
    const Case cases[] = {
        { "OK", false, { IDOK }, IDOK },
        { "Cancel", false, { IDCANCEL }, IDCANCEL },
        { "mapped button", false, { kButtonId }, 42 },
        // Disabled standard buttons: their commands (Enter, Esc, close box) do nothing.
        { "disabled OK and Cancel", true, { IDOK, IDCANCEL, kButtonId }, 42 },
    };
    for (const Case& c : cases) {
        DialogTemplate dlgTemplate(c.bDisabledStandard);
        TestDialog dlg(dlgTemplate);
        dlg.m_onInit = [&](TestDialog& self) {
            for (int nId : c.vecCommands) PostCommand(self, nId);
        };
        EXPECT_EQ(c.nExpected, dlg.DoModal()) << c.szName;
        EXPECT_TRUE(dlg.m_bDestroyed) << c.szName;
        // The dialog object outlives its window, so the handle must have been cleared.
        EXPECT_EQ(nullptr, dlg.GetSafeHwnd()) << c.szName;
    }
}

TEST_F(CDialogTest, QuitMessageEndsTheLoopAndKeepsItsCode)
{
    DialogTemplate dlgTemplate(false);
    TestDialog dlg(dlgTemplate);
    // The loop ends here without EndDialog, hence -1 from DoModal; the 2 has to turn up in
    // m_nQuitCode and in the reposted message.
    dlg.m_onInit = [](TestDialog&) { ::PostQuitMessage(2); };
    m_app.m_pMainWnd = &dlg;
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(2, m_app.m_nQuitCode);
    // The main window is forgotten once its window is gone.
    EXPECT_EQ(nullptr, m_app.m_pMainWnd);
    // The quit message is posted again for any outer loop.
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(2u, msg.wParam);
}

TEST_F(CDialogTest, TimerReachesTheMap)
{
    DialogTemplate dlgTemplate(false);
    TestDialog dlg(dlgTemplate);
    dlg.m_onInit = [](TestDialog& self) { self.SetTimer(3, 10); };
    EXPECT_EQ(7, dlg.DoModal());
    EXPECT_EQ(std::vector<UINT_PTR>{ 3 }, dlg.m_timers);
}

// The delay lets the dialog's loop settle into waiting. SendMessageW then returns only after the
// dialog's thread has handled the command.
DWORD WINAPI SendGoLater(void* pWnd)
{
    ::Sleep(50);
    ::SendMessageW(static_cast<HWND>(pWnd), WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), 0);
    return 0;
}

TEST_F(CDialogTest, CommandSentFromAnotherThreadEndsTheLoop)
{
    // The answer must not wait for the next posted message.
    DialogTemplate dlgTemplate(false);
    // A sent message is handled inside the wait for messages and is not returned from it like a
    // posted one. A loop that looks for its end only after a returned message would stay blocked
    // here.
    TestDialog dlg(dlgTemplate);
    HANDLE hThread = nullptr;
    dlg.m_onInit = [&](TestDialog& self) {
        hThread = ::CreateThread(nullptr, 0, &SendGoLater, self.GetSafeHwnd(), 0, nullptr);
    };
    const DWORD dwStart = ::GetTickCount();
    EXPECT_EQ(42, dlg.DoModal());
    // The command comes after about 50 ms, so a second is ample. The unsigned difference stays
    // right when the tick count wraps.
    EXPECT_LT(::GetTickCount() - dwStart, 1000u);
    ASSERT_NE(nullptr, hThread);
    ::WaitForSingleObject(hThread, INFINITE);
    ::CloseHandle(hThread);
}

TEST_F(CDialogTest, HiddenTemplateShowsWhenTheLoopGoesIdle)
{
    // The default style without WS_VISIBLE.
    DialogTemplate dlgTemplate(false, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    TestDialog dlg(dlgTemplate);
    // Starts as true, so the check below also fails if the set-up never ran.
    bool bVisibleInInit = true;
    dlg.m_onInit = [&](TestDialog& self) {
        bVisibleInInit = ::IsWindowVisible(self.GetSafeHwnd()) != FALSE;
        // Long enough that a loaded machine still reaches the idle loop first:
        // a timer already due is a message, and the loop is not idle then.
        self.SetTimer(1, 300);
    };
    EXPECT_EQ(7, dlg.DoModal());
    EXPECT_FALSE(bVisibleInInit);
    EXPECT_TRUE(dlg.m_bVisibleAtTimer);
}

// A template that cannot be found must show as -1, with no window handle left behind.
TEST_F(CDialogTest, MissingTemplateGivesMinusOne)
{
    CDialog dlg(0x7ABC);
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
}

TEST_F(CDialogTest, ListControlBoundByDataExchange)
{
    DialogTemplate dlgTemplate(false);
    TestDialog dlg(dlgTemplate);
    // The set-up only collects results in these locals; they are checked once the dialog has
    // closed.
    int nColumns = 0;
    int nWidth = 0;
    DWORD dwExStyle = 0;
    std::vector<std::wstring> vecItems;
    dlg.m_onInit = [&](TestDialog& self) {
        CListCtrl& list = self.m_list;
        ASSERT_EQ(self.GetDlgItem(kListId), list.GetSafeHwnd());
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
        dwExStyle = list.GetExtendedStyle();
        // InsertColumn returns the new column's index, and each match adds one, so a total of 2
        // means both columns landed where asked.
        nColumns += list.InsertColumn(0, L"Name", LVCFMT_LEFT, 136) == 0;
        nColumns += list.InsertColumn(1, L"Path", LVCFMT_LEFT, 136) == 1;
        nWidth = list.GetColumnWidth(1);
        // Using the current count as index appends the row. "b" comes before "a", so the order
        // read back also shows that the rows are not sorted.
        const int nItem = list.InsertItem(list.GetItemCount(), L"b");
        list.SetItemText(nItem, 1, L"sub");
        list.InsertItem(list.GetItemCount(), L"a");
        wchar_t szw[32] = {};
        for (int i = 0; i < list.GetItemCount(); ++i) {
            LVITEMW item{};
            item.iSubItem = 1;
            item.pszText = szw;
            item.cchTextMax = 32;
            // Cleared for each row, so that the empty second column of "a" cannot show the "sub"
            // left from the row before.
            szw[0] = 0;
            // The row goes in wParam, the column in iSubItem.
            list.SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            vecItems.push_back(szw);
        }
        PostCommand(self, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(2, nColumns);
    EXPECT_EQ(136, nWidth);
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP), dwExStyle);
    EXPECT_EQ((std::vector<std::wstring>{ L"sub", L"" }), vecItems);
}

}  // namespace
