/*
 * Packs arguments into the structures that list-view and rich-edit messages take, sends them and
 * returns the control's answer. A null text goes out as an empty string, and const_cast is needed
 * only because the structures' text fields are non-const.
 */
#include "afxlite/afxcmn.h"

int CListCtrl::InsertColumn(int nCol, const wchar_t* pszHeading, int nFormat, int nWidth, int nSubItem) const
{
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    column.pszText = const_cast<wchar_t*>(pszHeading ? pszHeading : L"");
    // -1 leaves the mask bit off, so the control ignores the field instead of reading -1 as a
    // width.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int nItem, const wchar_t* pszItem) const
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<wchar_t*>(pszItem ? pszItem : L"");
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const wchar_t* pszText) const
{
    // No mask is set: this message reads only iSubItem and pszText, and the row travels in wParam.
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<wchar_t*>(pszText ? pszText : L"");
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

long CRichEditCtrl::GetTextRange(long nFirst, long nLast, wchar_t* pszBuffer, long cchBuffer) const
{
    if (!pszBuffer || cchBuffer <= 0) return 0;
    pszBuffer[0] = L'\0';
    if (nLast == -1) nLast = GetTextLength();
    if (nFirst < 0 || nLast <= nFirst) return 0;
    // The control trusts the range to fit: cut it to the buffer first.
    if (nLast - nFirst > cchBuffer - 1) nLast = nFirst + (cchBuffer - 1);
    TEXTRANGEW range{};
    range.chrg.cpMin = nFirst;
    range.chrg.cpMax = nLast;
    range.lpstrText = pszBuffer;
    const long nCopied = static_cast<long>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    // An answer outside the buffer puts the NUL in the last slot. With cchBuffer 10, nFirst 5 and
    // nLast 50, the range becomes 5 to 14, and nine copied characters put it at index 9.
    pszBuffer[nCopied >= 0 && nCopied < cchBuffer ? nCopied : cchBuffer - 1] = L'\0';
    return nCopied;
}
