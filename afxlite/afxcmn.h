// Thin wrappers of the common controls the dialogs use: each member is one
// message to the control (bound with DDX_Control).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "afxlite/afxwnd.h"

class CListCtrl : public CWnd {
public:
    // With dwExMask 0 every extended style bit takes its value from dwNewStyle.
    DWORD SetExtendedStyle(DWORD dwNewStyle, DWORD dwExMask = 0) const
    {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, dwExMask, dwNewStyle));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // The index of the new column, -1 on failure.
    int InsertColumn(int nCol, const wchar_t* pszHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1) const;
    BOOL DeleteColumn(int nCol) const { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    int GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol))); }
    BOOL SetColumnWidth(int nCol, int cx) const
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
    }
    // The index the item got (the list may sort it elsewhere), -1 on failure.
    int InsertItem(int nItem, const wchar_t* pszItem) const;
    BOOL SetItemText(int nItem, int nSubItem, const wchar_t* pszText) const;
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
};

class CRichEditCtrl : public CWnd {
public:
    // The previous mask.
    DWORD SetEventMask(DWORD dwEventMask) const
    {
        return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
    }
    // Zero on success (the control's own answer).
    LRESULT SetAutoURLDetect(BOOL bEnable = TRUE) const { return SendMessage(EM_AUTOURLDETECT, bEnable ? TRUE : FALSE); }
    // The previous background colour.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) const
    {
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, bSysColor, static_cast<LPARAM>(cr)));
    }
    void SetSel(long nStartChar, long nEndChar) const
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
    }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    // Copies the characters nFirst up to (not including) nLast, nLast -1 for
    // the end of the text, into pszBuffer of cchBuffer characters, cut so that
    // it always ends with a NUL. The number of characters copied.
    long GetTextRange(long nFirst, long nLast, wchar_t* pszBuffer, long cchBuffer) const;
};
