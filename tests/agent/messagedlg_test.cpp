// The message dialog (mode 0) as the agent sees it: a real window under
// Xvfb, driven from outside, its full exit code read.
#include "ombrel_run.h"
#include "rovik/ombrel/messagedlg_res.h"
#include "screenshot.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/request.h"
#include "tests/driver/window_probe.h"

#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace agentdrv;
using namespace agentdrv::test;

namespace {

// The withdrawal check runs every 2 s; the rest is slack for a loaded
// 8-core machine.
constexpr DWORD kWithdrawalNoticeMs = 2000 + 2500;
// How long a dialog must stay up to count as not ended by a press.
constexpr DWORD kStaysUpMs = 700;

// A message request and the program running it, its dialog on screen.
class MessageRun {
public:
    explicit MessageRun(const std::optional<RegValue>& caption = RegValue::String(L"ZTRVK_MSG_CAPTION", L"Agent message"),
                        const std::optional<RegValue>& text = RegValue::String(L"ZTRVK_MSG_TEXT", L"Hello"))
    {
        m_request.SetDword(L"ZTRVK_MSG_MODE", 0);
        if (caption) m_request.Set(*caption);
        if (text) m_request.Set(*text);
        m_child.emplace(OmbrelPath(), StartOptions{.arguments = L"GUIID=" + m_request.Id()});
        m_dialog = WaitForWindow(*m_child, {.timeoutMs = kWindowTimeoutMs, .className = L"#32770"});
    }

    Request& RequestKey() { return m_request; }
    ChildProcess& Child() { return *m_child; }
    HWND Dialog() const { return m_dialog; }

    std::optional<DWORD> Wait(DWORD timeoutMs = kExitTimeoutMs) { return m_child->Wait(timeoutMs); }

    // OK, pressed the given way, ends the program with 0.
    void ExpectOkEndsWithZero(PressWay way = PressWay::Click)
    {
        PressButton(m_dialog, IDC_MESSAGE_OK, way);
        EXPECT_EQ(std::optional<DWORD>(0), Wait());
    }

private:
    Request m_request;
    std::optional<ChildProcess> m_child;
    HWND m_dialog = nullptr;
};

void ExpectStaysUp(MessageRun& run, const std::string& what)
{
    EXPECT_EQ(std::nullopt, run.Wait(kStaysUpMs)) << what << " ended the dialog";
    EXPECT_TRUE(IsWindowVisible(run.Dialog())) << what;
}

}  // namespace

TEST(MessageDialog, ShowsTheRequestsTexts)
{
    struct Case {
        const char* what;
        std::optional<RegValue> caption;
        std::optional<RegValue> text;
        const wchar_t* shownCaption;
        const wchar_t* shownText;
    };
    const Case cases[] = {
        {"both texts", RegValue::String(L"ZTRVK_MSG_CAPTION", L"Maintenance tonight"),
         RegValue::String(L"ZTRVK_MSG_TEXT", L"Save your work. See https://example.com/info or mail help@example.com"),
         L"Maintenance tonight", L"Save your work. See https://example.com/info or mail help@example.com"},
        // The template caption never shows: an empty caption is shown as empty.
        {"empty caption and text", RegValue::String(L"ZTRVK_MSG_CAPTION", L""), RegValue::String(L"ZTRVK_MSG_TEXT", L""),
         L"", L""},
        {"values absent", std::nullopt, std::nullopt, L"", L""},
        {"odd sizes", RegValue::Bytes(L"ZTRVK_MSG_CAPTION", REG_SZ, {'A', 0, 0}),
         RegValue::Bytes(L"ZTRVK_MSG_TEXT", REG_SZ, {'a', 0, 'b', 0, 0}), L"", L""},
        {"wrong types", RegValue::Dword(L"ZTRVK_MSG_CAPTION", 0x41),
         RegValue::Bytes(L"ZTRVK_MSG_TEXT", REG_BINARY, {'a', 0, 0, 0}), L"", L""},
        {"expandable text is not expanded", RegValue::String(L"ZTRVK_MSG_CAPTION", L"%WINDIR%", REG_EXPAND_SZ),
         RegValue::MultiString(L"ZTRVK_MSG_TEXT", {L"first", L"second"}), L"%WINDIR%", L"first"},
        {"non-Latin text", RegValue::String(L"ZTRVK_MSG_CAPTION", L"\u041f\u0440\u0438\u0432\u0435\u0442"),
         RegValue::String(L"ZTRVK_MSG_TEXT", L"\u65e5\u672c\u8a9e \u00e9\u00e8"), L"\u041f\u0440\u0438\u0432\u0435\u0442",
         L"\u65e5\u672c\u8a9e \u00e9\u00e8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRun run(c.caption, c.text);
        ASSERT_NE(nullptr, run.Dialog());
        EXPECT_EQ(std::wstring(c.shownCaption), WindowText(run.Dialog()));
        EXPECT_EQ(std::wstring(c.shownText), Control(run.Dialog(), IDC_MESSAGE_TEXT).text);
        run.ExpectOkEndsWithZero();
    }
}

TEST(MessageDialog, ControlsAndWindowAsTheTemplateSays)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    const ControlInfo dialog = DescribeWindow(run.Dialog());
    EXPECT_TRUE(dialog.exStyle & WS_EX_TOPMOST) << "top-most";
    EXPECT_TRUE(dialog.exStyle & WS_EX_APPWINDOW) << "on the taskbar";
    EXPECT_TRUE(dialog.style & WS_SYSMENU);

    struct Expected {
        int id;
        const wchar_t* className;
        const wchar_t* text;
        bool visible;
        bool enabled;
    };
    const Expected expected[] = {
        {IDC_MESSAGE_TEXT, L"RichEdit20W", L"Hello", true, true},
        {IDC_MESSAGE_OK, L"Button", L"OK", true, true},
        {IDOK, L"Button", L"OK", false, false},
        {IDCANCEL, L"Button", L"Cancel", false, false},
    };
    ASSERT_EQ(std::size(expected), Controls(run.Dialog()).size()) << Narrow(DescribeDialog(run.Dialog()));
    for (const Expected& e : expected) {
        const ControlInfo control = Control(run.Dialog(), e.id);
        EXPECT_EQ(std::wstring(e.className), control.className) << e.id;
        EXPECT_EQ(std::wstring(e.text), control.text) << e.id;
        EXPECT_EQ(e.visible, control.visible) << e.id;
        EXPECT_EQ(e.enabled, control.enabled) << e.id;
    }
    const ControlInfo text = Control(run.Dialog(), IDC_MESSAGE_TEXT);
    EXPECT_TRUE(text.style & ES_READONLY);
    EXPECT_TRUE(text.style & ES_MULTILINE);
    // The OK button sits centred below the text (135 + 25 = 320 / 2 dialog units).
    const ControlInfo ok = Control(run.Dialog(), IDC_MESSAGE_OK);
    const LONG dialogMiddle = (text.rect.left + text.rect.right) / 2;
    EXPECT_LE(std::abs((ok.rect.left + ok.rect.right) / 2 - dialogMiddle), 2);
    EXPECT_GT(ok.rect.top, text.rect.bottom);

    // Link detection is on: the control reports link clicks and finds URLs.
    const LRESULT mask = SendMessageW(text.hwnd, EM_GETEVENTMASK, 0, 0);
    EXPECT_EQ(static_cast<LRESULT>(ENM_LINK | ENM_CHANGE), mask);
    EXPECT_TRUE(SendMessageW(text.hwnd, EM_GETAUTOURLDETECT, 0, 0));

    run.ExpectOkEndsWithZero(PressWay::Command);
}

// The user closes the dialog only with its OK button: 0, however pressed.
TEST(MessageDialog, OkEndsWithZeroEveryWay)
{
    for (PressWay way : {PressWay::Click, PressWay::Command, PressWay::Keyboard, PressWay::Enter}) {
        SCOPED_TRACE(PressWayName(way));
        MessageRun run;
        ASSERT_NE(nullptr, run.Dialog());
        run.ExpectOkEndsWithZero(way);
    }
}

TEST(MessageDialog, OkByRealMouseClick_Serial)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    run.ExpectOkEndsWithZero(PressWay::MouseInput);
}

// Close is greyed and the hidden standard buttons are disabled: nothing but
// OK and the withdrawal ends the dialog.
TEST(MessageDialog, CloseEscAndHiddenButtonsDoNothing)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    PressEscape(run.Dialog());
    ExpectStaysUp(run, "Esc");
    PostClose(run.Dialog());
    ExpectStaysUp(run, "WM_CLOSE");
    PostCloseCommand(run.Dialog());
    ExpectStaysUp(run, "SC_CLOSE");
    for (int id : {IDOK, IDCANCEL}) {
        PressButton(run.Dialog(), id, PressWay::Command);
        ExpectStaysUp(run, "command " + std::to_string(id));
    }
    // Enter in the text goes to the hidden default OK.
    SetForegroundWindow(run.Dialog());
    PostMessageW(Control(run.Dialog(), IDC_MESSAGE_TEXT).hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(Control(run.Dialog(), IDC_MESSAGE_TEXT).hwnd, WM_KEYUP, VK_RETURN, 0xC01C0001);
    ExpectStaysUp(run, "Enter in the text");
    run.ExpectOkEndsWithZero();
}

TEST(MessageDialog, CloseBoxClickDoesNothing_Serial)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    ClickCloseBox(run.Dialog());
    ExpectStaysUp(run, "close box");
    run.ExpectOkEndsWithZero(PressWay::MouseInput);
}

// The agent deletes the request key: the dialog goes within one 2 s check
// and the program ends with the quit code 2.
TEST(MessageDialog, WithdrawalEndsWithTwo)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    const ULONGLONG withdrawn = GetTickCount64();
    run.RequestKey().Withdraw();
    EXPECT_EQ(std::optional<DWORD>(2), run.Wait(kWithdrawalNoticeMs + kExitTimeoutMs));
    EXPECT_LE(GetTickCount64() - withdrawn, kWithdrawalNoticeMs);
}

// A request that stays is not taken for withdrawn: the dialog outlives
// several checks.
TEST(MessageDialog, StaysWhileTheRequestStays)
{
    MessageRun run;
    ASSERT_NE(nullptr, run.Dialog());
    EXPECT_EQ(std::nullopt, run.Wait(4500));
    run.ExpectOkEndsWithZero();
}

namespace {

std::wstring FileUrl(std::wstring path)
{
    for (wchar_t& ch : path)
        if (ch == L'\\') ch = L'/';
    return L"file:///" + path;
}

// The sink's report, once it has written it.
std::optional<std::wstring> WaitForSink(const std::wstring& path, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        HANDLE raw = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        if (raw != INVALID_HANDLE_VALUE) {
            UniqueHandle file(raw);
            wchar_t buffer[1024] = {};
            DWORD read = 0;
            if (ReadFile(file.Get(), buffer, sizeof(buffer) - sizeof(wchar_t), &read, nullptr) && read > 0)
                return std::wstring(buffer, read / sizeof(wchar_t));
        }
        Sleep(50);
    } while (GetTickCount64() < deadline);
    return std::nullopt;
}

}  // namespace

// A click on a detected link opens it through the shell: the link here is
// the sink program's own file URL, which the shell starts.
TEST(MessageDialog, ClickedLinkIsOpened)
{
    const std::wstring sinkExe = OwnModuleDir() + L"link_sink.exe";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(sinkExe.c_str()));
    const std::wstring sinkFile = OwnModuleDir() + L"link_sink_" + NewRequestId() + L".txt";
    DeleteFileW(sinkFile.c_str());

    Request request;
    request.SetDword(L"ZTRVK_MSG_MODE", 0);
    request.SetString(L"ZTRVK_MSG_CAPTION", L"Link");
    request.SetString(L"ZTRVK_MSG_TEXT", FileUrl(sinkExe) + L" is the link");
    ChildProcess child(OmbrelPath(), {.arguments = L"GUIID=" + request.Id(),
                                      .environment = {{L"OMBREL_LINK_SINK", sinkFile}}});
    HWND dialog = WaitForWindow(child, {.timeoutMs = kWindowTimeoutMs, .className = L"#32770"});
    ASSERT_NE(nullptr, dialog);
    HWND text = Control(dialog, IDC_MESSAGE_TEXT).hwnd;
    // The first character of the text is part of the link.
    const LPARAM point = MAKELPARAM(6, 6);
    PostMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(text, WM_LBUTTONUP, 0, point);

    const std::optional<std::wstring> report = WaitForSink(sinkFile, 10000);
    DeleteFileW(sinkFile.c_str());
    ASSERT_TRUE(report.has_value()) << "the link was not opened";
    EXPECT_NE(std::wstring::npos, report->find(L"link_sink")) << Narrow(*report);
    // The dialog stays until OK.
    EXPECT_EQ(std::nullopt, child.Wait(0));
    PressButton(dialog, IDC_MESSAGE_OK, PressWay::Click);
    EXPECT_EQ(std::optional<DWORD>(0), child.Wait(kExitTimeoutMs));
}

// What the user sees, for the README: a message with links.
TEST(MessageDialog, Screenshot_Serial)
{
    MessageRun run(RegValue::String(L"ZTRVK_MSG_CAPTION", L"Planned maintenance"),
                   RegValue::String(L"ZTRVK_MSG_TEXT",
                                    L"Your computer will receive security updates tonight at 22:00.\r\n\r\n"
                                    L"Please save your work before you leave. Details: https://intranet.example.com/updates\r\n"
                                    L"Questions: mailto:helpdesk@example.com"));
    ASSERT_NE(nullptr, run.Dialog());
    Sleep(300);  // painted
    EXPECT_TRUE(test::SaveWindowScreenshot(run.Dialog(), L"messagedlg"));
    run.ExpectOkEndsWithZero();
}
