#include "afxlite/afxwinapp.h"

#include "afxlite/afxwnd.h"
#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errcatch.h"

namespace {

// Constant-initialised, so it is valid before any constructor of the process runs.
CWinApp* g_pApp = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const wchar_t* pszAppName) : m_pszAppName(pszAppName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return m_nQuitCode;
}

int CWinApp::Run()
{
    MSG msg{};
    for (;;) {
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) {
            m_nQuitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (bGot == -1) break;  // only for an invalid window handle, which this loop never passes
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

void CWinApp::OnHelp()
{
    // The program ships no help file: the help command has nothing to open.
}

CWinApp* AfxGetApp() noexcept
{
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle() noexcept
{
    if (g_pApp && g_pApp->m_hInstance) return g_pApp->m_hInstance;
    return ::GetModuleHandleW(nullptr);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, wchar_t* lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp) return -1;  // no application object linked into the program
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    try {
        if (!pApp->InitInstance()) {
            if (pApp->m_pMainWnd) pApp->m_pMainWnd->DestroyWindow();
            return pApp->ExitInstance();
        }
        return pApp->Run();
    } catch (...) {
        // An error that reaches the entry is a fault of the program: it is traced,
        // then the process stops the way the crash handling expects (with a dump
        // once the framework's start-up has installed it).
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(1, pError, L"AFX", "AfxWinMain");
    }
    ZTSTD_FatalStopFlushTrace();
}

// The entry lives beside the CWinApp constructor on purpose: the application
// object's constructor pulls this file out of the library before the C run-time's
// start-up code looks for wWinMain.
extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
