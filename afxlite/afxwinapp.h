// CWinApp: the one application object of the program and the entry that drives it.
#pragma once

#include <windows.h>

#include "afxlite/afxmsgmap.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // The constructor registers the object as the process's application; it
    // runs before the program's entry and must touch nothing else.
    explicit CWinApp(const wchar_t* pszAppName = nullptr);
    ~CWinApp() override;

    // Returning false skips Run: the entry calls ExitInstance at once.
    virtual BOOL InitInstance();
    // The result is the process exit code.
    virtual int ExitInstance();
    // The application's message loop; ends with ExitInstance's result.
    virtual int Run();

    void OnHelp();

    const wchar_t* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    wchar_t* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The window that is the application's main window while it exists; a window
    // that goes clears it (CWnd).
    CWnd* m_pMainWnd = nullptr;
    // The code of the last WM_QUIT that a message loop of the application took
    // from the queue; what CWinApp::ExitInstance returns.
    int m_nQuitCode = 0;

    DECLARE_MESSAGE_MAP()
};

// The application object, null before its construction and after its destruction.
CWinApp* AfxGetApp() noexcept;
HINSTANCE AfxGetInstanceHandle() noexcept;

// The body of the program's entry: InitInstance, then Run or ExitInstance.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, wchar_t* lpCmdLine, int nCmdShow);
