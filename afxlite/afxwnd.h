// CWnd: a window handle with a message map. The dialog classes build on it.
#pragma once

#include <windows.h>

#include "afxlite/afxmsgmap.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // A window object that goes away stops being the application's main window.
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    virtual BOOL DestroyWindow();

    // Called when the window's handle is gone (WM_NCDESTROY).
    virtual void OnNcDestroy();

    HWND m_hWnd = nullptr;

    DECLARE_MESSAGE_MAP()
};
