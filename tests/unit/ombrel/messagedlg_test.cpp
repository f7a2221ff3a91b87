/*
 * Tests the message dialog and its links, from string functions called directly up to a dialog
 * loop and a browser start that really run. GetLinkTarget decides whether a link needs the mail
 * prefix, BuildBrowserCommandLine puts a quoted target into a command template, and OpenLinkTarget
 * is run end to end against a helper program that reports its own command line. The template and
 * dialog tests read their resources from ombrel.exe. The tests that change g_strRequestId, an
 * environment variable or classes keys under HKEY_LOCAL_MACHINE put them back, because later tests
 * in the same process would see them.
 */
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "afxlite/afxinit.h"
#include "afxlite/afxwinapp.h"
#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/messagedlg.h"
#include "rovik/ombrel/messagedlg_link.h"
#include "support/argument_quoting.h"
#include "support/case_table.h"
#include "support/trace_capture.h"
#include "unit/ombrel/dlgtemplate_reader.h"

namespace {

TEST(MessageDlgLinkTarget, MailRuleOnTheLowerCaseCopy)
{
    // An '@' and no "mailto:" in the lower-case copy: a mail address.
    // User information in a web link counts as one too.
    for (const std::wstring wstrLink : {L"user@example.com", L"https://user@example.com/path", L"@"})
        EXPECT_EQ(L"mailto:" + wstrLink, GetLinkTarget(wstrLink.c_str()).str());
    for (const std::wstring wstrLink : {L"mailto:user@example.com", L"MailTo:User@Example.com",
                                        L"https://example.com/path", L"www.example.com", L"", L"x@y?q=MAILTO:"})
        EXPECT_EQ(wstrLink, GetLinkTarget(wstrLink.c_str()).str());
}

TEST(MessageDlgQuoting, TargetStaysOneArgument)
{
    testsupport::ExpectQuotesByTheRunTimesRules(QuoteCommandLineArgument);
}

TEST(MessageDlgFallback, TemplateCutAtItsFirstPlaceholder)
{
    const auto commandLine = [](const wchar_t* szwTemplate) {
        std::wstring wstrCommandLine;
        EXPECT_TRUE(BuildBrowserCommandLine(szwTemplate, L"t", wstrCommandLine)) << szwTemplate;
        return wstrCommandLine;
    };
    // The text before the placeholder keeps its own trailing blank, and another blank and the
    // quoted target follow, hence the two blanks in the first three results. What stands after the
    // placeholder is dropped: "C:\browser.exe %1 -x" loses its " -x". Without a placeholder the
    // target is appended to the whole template.
    testsupport::ExpectEachMapsTo(commandLine, {
        { L"\"C:\\Browser\\browser.exe\" -osint -url \"%1\"", L"\"C:\\Browser\\browser.exe\" -osint -url  \"t\"" },
        { L"C:\\browser.exe %1 -x", L"C:\\browser.exe  \"t\"" },
        // The quoted form wins wherever it stands.
        { L"browser.exe %1 \"%1\"", L"browser.exe %1  \"t\"" },
        { L"browser.exe -nohome", L"browser.exe -nohome \"t\"" },
        { L"", L" \"t\"" },
    });
}

TEST(MessageDlgFallback, HostileTargetGivesTheBrowserOneArgument)
{
    std::wstring wstrCommandLine;
    // Pasted into "%1" as it stands, the first quote of this target would close the argument and
    // the browser would see -profile as a switch of its own.
    const std::wstring wstrTarget = L"https://x/\" -profile c:\\evil \"";
    ASSERT_TRUE(BuildBrowserCommandLine(L"\"C:\\b.exe\" \"%1\"", wstrTarget, wstrCommandLine));
    const std::vector<std::wstring> vecArgs = testsupport::SplitLikeTheSystem(wstrCommandLine);
    // An ASSERT, since the next lines index the vector: the program and one argument, nothing
    // more.
    ASSERT_EQ(2u, vecArgs.size());
    EXPECT_EQ(L"C:\\b.exe", vecArgs[0]);
    EXPECT_EQ(wstrTarget, vecArgs[1]);
}

TEST(MessageDlgFallback, CommandLineMustFitItsBufferWithTheNul)
{
    // Template "b.exe " (6) + blank + quoted target (n + 2).
    const std::wstring wstrTemplate = L"b.exe %1";
    struct Case {
        size_t nTotal;
        bool bFits;
    };
    const Case cases[] = {
        { kFallbackCommandLineChars - 1, true },
        { kFallbackCommandLineChars, false },
        { kFallbackCommandLineChars + 1000, false },
    };
    for (const Case& c : cases) {
        // The fixed parts take 9 characters, so a target of nTotal - 9 letters makes a line of
        // exactly nTotal. The longest that fits is kFallbackCommandLineChars - 1, because the NUL
        // needs the last place.
        const std::wstring wstrTarget(c.nTotal - 6 - 1 - 2, L'a');
        // A refusal must also empty the output, so the string starts with old text that has to be
        // gone afterwards.
        std::wstring wstrCommandLine = L"stale";
        EXPECT_EQ(c.bFits, BuildBrowserCommandLine(wstrTemplate, wstrTarget, wstrCommandLine)) << c.nTotal;
        EXPECT_EQ(c.bFits ? c.nTotal : 0u, wstrCommandLine.size()) << c.nTotal;
    }
}

}  // namespace

namespace {

TEST(MessageDlgTemplate, Dialog102AsBuilt)
{
    const std::optional<dlgtest::DlgTemplate> dlg = dlgtest::ReadOmbrelDialogTemplate(102);
    ASSERT_TRUE(dlg.has_value()) << "ombrel.exe and its dialog 102";
    dlgtest::ExpectHeader(*dlg, { WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND | DS_SETFONT,
                                  WS_EX_APPWINDOW, 0, 0, 320, 200, L"ombrel" });

    const DWORD child = WS_CHILD | WS_VISIBLE;
    // IDOK and IDCANCEL are in the template but lack WS_VISIBLE and carry WS_DISABLED, so the OK
    // button the user sees and can press is 1004. That is why those two rows do not use the common
    // child style.
    const std::vector<dlgtest::ExpectedItem> expected = {
        { 1001, L"RichEdit20W", L"", 4, 4, 312, 168,
          child | ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP },
        { 1004, L"Button", L"OK", 135, 180, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON },
        { IDOK, L"Button", L"OK", 60, 180, 50, 14, WS_CHILD | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON },
        { IDCANCEL, L"Button", L"Cancel", 8, 180, 50, 14, WS_CHILD | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON },
    };
    dlgtest::ExpectItems(*dlg, expected);
}

}  // namespace

namespace {

// The dialog run in this process on ombrel.exe's own template, as the
// application runs it. A request id that names no key is withdrawn, so the
// first 2 s check ends the run.
TEST(MessageDlgRun, WithdrawnRequestEndsTheLoopWithQuitCodeTwo)
{
    // Holds the module whose handle app.m_hInstance takes below, so it has to outlive the dialog
    // run. The rich edit set-up also comes before the run, because a dialog cannot be created
    // while a control class named in its template is not registered.
    dlgtest::OmbrelResources resources;
    ASSERT_NE(nullptr, resources.Get());
    AfxInitRichEdit();
    CWinApp app;
    app.m_hInstance = reinterpret_cast<HINSTANCE>(resources.Get());
    g_strRequestId = L"{00000000-0000-0000-0000-00000000F00D}";

    // The observer thread writes these four and the test reads them after join(), so they need no
    // lock.
    bool bMainWindowWhileShown = false;
    bool bCloseGreyed = false;
    std::wstring wstrCaption;
    std::wstring wstrText;
    TraceCapture capture(4);
    {
        // Looks at the window while the dialog's loop runs.
        const ULONGLONG llStart = ::GetTickCount64();
        // RunMessageDialog does not return until its loop ends, so the looking has to be done by a
        // second thread that is started first. It polls for up to 100 * 20 ms = 2 s, about the
        // time the dialog stays up.
        std::thread observer([&] {
            HWND hDialog = nullptr;
            for (int i = 0; i < 100 && !hDialog; ++i) {
                ::Sleep(20);
                hDialog = ::FindWindowW(L"#32770", L"In-process caption");
            }
            // Leaves the flags false and the texts empty, so a dialog that was never found fails
            // the expectations after the join.
            if (!hDialog) return;
            ::Sleep(200);  // the caption is set before the rest of the set-up
            bMainWindowWhileShown = app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd() == hDialog;
            // GetMenuState gives -1 for an item that does not exist. That value has the MF_GRAYED
            // bit set, so without the first test a missing close item would pass as a greyed one.
            const UINT nState = ::GetMenuState(::GetSystemMenu(hDialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
            bCloseGreyed = nState != static_cast<UINT>(-1) && (nState & MF_GRAYED);
            wchar_t szw[256] = {};
            ::GetWindowTextW(hDialog, szw, 256);
            wstrCaption = szw;
            ::GetWindowTextW(::GetDlgItem(hDialog, 1001), szw, 256);
            wstrText = szw;
        });
        RunMessageDialog(app, L"In-process caption", L"In-process text");
        observer.join();
        const ULONGLONG llElapsed = ::GetTickCount64() - llStart;
        // The lower bound lies 100 ms under the 2 s check to allow for coarse timer ticks; the
        // upper one leaves room for a slow machine.
        EXPECT_GE(llElapsed, 1900u);
        EXPECT_LT(llElapsed, 5000u);
    }
    EXPECT_EQ(2, app.m_nQuitCode);
    EXPECT_TRUE(bMainWindowWhileShown);
    EXPECT_TRUE(bCloseGreyed);
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    EXPECT_EQ(L"In-process caption", wstrCaption);
    EXPECT_EQ(L"In-process text", wstrText);

    // The link-detection test traces the library it loads.
    bool bTraced = false;
    // The suffix "\oledlg.dll" has 11 characters. Asking for a size above 11 keeps the pointer
    // inside the text and requires something before the backslash, so a full path is expected and
    // not a bare name.
    for (const CapturedTrace& t : capture.m_vecCalls) {
        if (t.wstrModule == L"DLL_PORT" && t.wstrFormat == L"%hs(%ls)" && t.nLevel == 4 && t.vecTexts.size() == 2
            && t.vecTexts[0] == L"ZT_DL_LOAD_LIBRARY_EX" && t.vecTexts[1].size() > 11
            && _wcsicmp(t.vecTexts[1].c_str() + t.vecTexts[1].size() - 11, L"\\oledlg.dll") == 0)
            bTraced = true;
    }
    EXPECT_TRUE(bTraced);

    MSG msg;
    // Empties this thread's queue, so that no message left from the run, a WM_QUIT among them,
    // reaches the loop of a later test.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    g_strRequestId = L"";
}

}  // namespace

namespace {

// Sets a registry default value for the test's scope and puts back what was there.
class ScopedClassesValue {
public:
    // A key that did not exist goes again from wstrCreatedRoot down (the key itself by default).
    ScopedClassesValue(const std::wstring& wstrKey, const std::wstring& wstrValue, const std::wstring& wstrCreatedRoot = {})
        : m_wstrKey(wstrKey), m_wstrCreatedRoot(wstrCreatedRoot.empty() ? wstrKey : wstrCreatedRoot)
    {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS) {
            wchar_t szw[1024] = {};
            // One character is held back, so the zeroed buffer stays terminated even when the
            // stored data has no NUL of its own.
            DWORD cb = sizeof(szw) - sizeof(wchar_t);
            DWORD dwType = 0;
            if (::RegQueryValueExW(hKey, nullptr, nullptr, &dwType, reinterpret_cast<BYTE*>(szw), &cb) == ERROR_SUCCESS)
                m_oldValue = std::wstring(szw);
            ::RegCloseKey(hKey);
            // Set even if the key has no default value. The destructor then removes just the value
            // it wrote and leaves the key.
            m_bExisted = true;
        }
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr)
            == ERROR_SUCCESS) {
            ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wstrValue.c_str()),
                             static_cast<DWORD>((wstrValue.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(hKey);
        }
    }
    ~ScopedClassesValue()
    {
        // Creating a deep key also creates its missing parents. For
        // "ombreltest.htmlfile\shell\open\command" the root passed in is "ombreltest.htmlfile", so
        // "shell" and "open" go as well.
        if (!m_bExisted) {
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_wstrCreatedRoot.c_str());
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrCreatedRoot.c_str());
            return;
        }
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return;
        if (m_oldValue)
            ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_oldValue->c_str()),
                             static_cast<DWORD>((m_oldValue->size() + 1) * sizeof(wchar_t)));
        else
            ::RegDeleteValueW(hKey, nullptr);
        ::RegCloseKey(hKey);
    }
    // A copy would undo the change a second time, possibly while the original still needs it.
    ScopedClassesValue(const ScopedClassesValue&) = delete;
    ScopedClassesValue& operator=(const ScopedClassesValue&) = delete;

private:
    std::wstring m_wstrKey;
    std::wstring m_wstrCreatedRoot;
    bool m_bExisted = false;
    // Empty when no default value was read; the destructor then deletes the value instead of
    // writing one.
    std::optional<std::wstring> m_oldValue;
};

// Gives the folder of the running test program. The trailing backslash stays, so a file name can
// be appended directly.
std::wstring OwnFolder()
{
    wchar_t szwPath[MAX_PATH] = {};
    const DWORD nLen = ::GetModuleFileNameW(nullptr, szwPath, MAX_PATH);
    std::wstring wstrPath(szwPath, nLen);
    wstrPath.resize(wstrPath.find_last_of(L'\\') + 1);
    return wstrPath;
}

// Polls for up to 200 * 50 ms = 10 s, as the program that writes the report runs on its own. The
// share flags let the file be opened while its writer still has it open, and an empty file counts
// as not yet written.
std::optional<std::wstring> WaitForSinkReport(const std::wstring& wstrPath)
{
    for (int i = 0; i < 200; ++i) {
        HANDLE hFile = ::CreateFileW(wstrPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (hFile != INVALID_HANDLE_VALUE) {
            wchar_t szw[1024] = {};
            DWORD cbRead = 0;
            const BOOL bRead = ::ReadFile(hFile, szw, sizeof(szw) - sizeof(wchar_t), &cbRead, nullptr);
            ::CloseHandle(hFile);
            if (bRead && cbRead > 0) return std::wstring(szw, cbRead / sizeof(wchar_t));
        }
        ::Sleep(50);
    }
    return std::nullopt;
}

// A link the shell cannot open goes to the program registered for ".htm"
// documents, as one argument however many quotes and blanks it holds.
TEST(MessageDlgFallback, BrowserGetsTheTargetAsOneArgument)
{
    const std::wstring wstrSink = OwnFolder() + L"link_sink.exe";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(wstrSink.c_str()));
    const std::wstring wstrReport = OwnFolder() + L"link_sink_fallback.txt";
    ::DeleteFileW(wstrReport.c_str());
    // Has to be set before the link is opened, because a started program gets its copy of the
    // environment at its start.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"OMBREL_LINK_SINK", wstrReport.c_str()));

    ScopedClassesValue htm(L"Software\\Classes\\.htm", L"ombreltest.htmlfile");
    ScopedClassesValue command(L"Software\\Classes\\ombreltest.htmlfile\\shell\\open\\command",
                               L"\"" + wstrSink + L"\" -osint -url \"%1\"", L"Software\\Classes\\ombreltest.htmlfile");
    // The quotes would split the argument if left bare. The two backslashes at the end would stand
    // right before the closing quote, where they must be doubled to survive.
    const std::wstring wstrLink = L"zzombrel:x?a=\" -evil \"c:\\dir\\\\";
    OpenLinkTarget(wstrLink.c_str(), SW_SHOWNORMAL);

    const std::optional<std::wstring> report = WaitForSinkReport(wstrReport);
    ::DeleteFileW(wstrReport.c_str());
    ::SetEnvironmentVariableW(L"OMBREL_LINK_SINK", nullptr);
    // The report file and the variable are cleared before this check, so a failure here leaves
    // neither behind.
    ASSERT_TRUE(report.has_value()) << "the browser fallback did not start the registered program";
    const std::vector<std::wstring> vecArgs = testsupport::SplitLikeTheSystem(*report);
    ASSERT_EQ(4u, vecArgs.size());
    EXPECT_EQ(L"-osint", vecArgs[1]);
    EXPECT_EQ(L"-url", vecArgs[2]);
    EXPECT_EQ(wstrLink, vecArgs[3]);
}

}  // namespace
