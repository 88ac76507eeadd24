/*
 * Thin wrappers over the rich edit, tab, tree and tool tip controls. Each method fills the
 * control's message structure from its arguments, sends the matching message, and returns or
 * unpacks the answer. Each Create makes the window through CWnd with the control's class name.
 * Text read back from tab and tree items goes through a fixed stack buffer. Every tool tip
 * operation addresses its tool through a TOOLINFO that ToolInfo builds the same way.
 */
#include <afx/CommonControls.h>
#include <afx/RichEditCtrl.h>

// ---- CRichEditCtrl -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Creation fails unless the RichEdit20W window class is registered, which happens when
    // Riched20.dll is loaded.
    return CWnd::Create(L"RichEdit20W", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::SetFormat(WPARAM which, CHARFORMATW& cf, UINT cbSize)
{
    // cbSize tells the control which CHARFORMAT version cf is, so a larger CHARFORMAT2W can pass
    // through with its own size.
    cf.cbSize = cbSize;
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, which, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetFormat(WPARAM which, CHARFORMATW& cf, UINT cbSize) const
{
    cf.cbSize = cbSize;
    // Any value of which other than SCF_DEFAULT reads the selection's format.
    SendMessage(EM_GETCHARFORMAT, which == SCF_DEFAULT ? SCF_DEFAULT : SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    // On return dwMask marks the attributes that are the same across the whole selection.
    return cf.dwMask;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar)
{
    // A range with cpMin 0 and cpMax -1 selects all of the text.
    CHARRANGE range = {nStartChar, nEndChar};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
    CHARRANGE range = {0, 0};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    nStartChar = range.cpMin;
    nEndChar = range.cpMax;
}

CString CRichEditCtrl::GetSelText() const
{
    long start = 0, end = 0;
    GetSel(start, end);
    CString text;
    // The length is the span of the selection and is never negative; the count that EM_GETSELTEXT
    // returns then sets the string's final length.
    LPTSTR buffer = text.GetBufferSetLength(static_cast<int>(std::max(0L, end - start)));
    const long n = static_cast<long>(SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)));
    text.ReleaseBuffer(static_cast<int>(n));
    return text;
}

long CRichEditCtrl::GetTextLengthEx(DWORD dwFlags, UINT uCodePage) const
{
    GETTEXTLENGTHEX query = {dwFlags, uCodePage};
    return static_cast<long>(SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query)));
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const
{
    IRichEditOle* pOle = nullptr;
    // The interface comes back with a reference that the caller must Release; pOle stays null if
    // the control gives none.
    SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&pOle));
    return pOle;
}

// ---- CTabCtrl --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    TCITEM item = {};
    // A negative nImage leaves the image out of the mask, so the tab shows text only.
    item.mask = TCIF_TEXT | (nImage >= 0 ? TCIF_IMAGE : 0);
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    // TCM_INSERTITEM returns the new tab's index, or -1 on failure.
    return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CTabCtrl::GetItemText(int nItem) const
{
    // Text longer than 259 characters comes back cut short; if GetItem fails, the zeroed buffer
    // gives an empty string.
    wchar_t text[260] = {};
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 260;
    GetItem(nItem, &item);
    return CString(text);
}

// ---- CTreeCtrl ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPTSTR>(lpszItem);
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPTSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // As with tab items, text past 259 characters is cut, and an unknown item gives an empty
    // string.
    wchar_t text[260] = {};
    TVITEM item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    return CString(text);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEM item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    // A failed query leaves lParam zeroed, so the data of an unknown item reads as 0.
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEM item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // The message takes the item in the rectangle it fills.
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    // With bTextOnly TRUE the rectangle bounds only the item's label; with FALSE it covers the
    // whole row.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info = {};
    info.pt = pt;
    // pt is in the tree's client coordinates; the flags tell where the point fell (label, icon,
    // button, outside) even when no item is returned.
    HTREEITEM hItem = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (pFlags)
        *pFlags = info.flags;
    return hItem;
}

// ---- CToolTipCtrl --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // TTS_NOPREFIX keeps ampersands in tip text as written instead of treating them as mnemonic
    // prefixes.
    if (!CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | dwStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr))
        return FALSE;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

TOOLINFO CToolTipCtrl::ToolInfo(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO info = {};
    info.cbSize = sizeof(info);
    // An id of 0 makes pWnd's own window the tool; its parent, or pWnd itself when it has no
    // parent, receives the notifications. A non-zero id names an area inside pWnd.
    if (nIDTool == 0) {
        // TTF_SUBCLASS lets the tip watch the tool window's mouse messages itself, so no caller
        // has to relay them.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = ::GetParent(pWnd->m_hWnd) ? ::GetParent(pWnd->m_hWnd) : pWnd->m_hWnd;
        info.uId = reinterpret_cast<UINT_PTR>(pWnd->m_hWnd);
    } else {
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = pWnd->m_hWnd;
        info.uId = nIDTool;
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO info = ToolInfo(pWnd, nIDTool);
    // A null text asks for the text through TTN_GETDISPINFO each time the tip is shown.
    info.lpszText = const_cast<LPTSTR>(lpszText ? lpszText : LPSTR_TEXTCALLBACK);
    // An id tool without a rectangle covers pWnd's whole client area; a window tool needs no
    // rectangle, since the window itself is the area.
    if (lpRectTool)
        info.rect = *lpRectTool;
    else if (nIDTool)
        ::GetClientRect(pWnd->m_hWnd, &info.rect);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO info = ToolInfo(pWnd, nIDTool);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO info = ToolInfo(pWnd, nIDTool);
    info.lpszText = const_cast<LPTSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // Tip text longer than 1023 characters is cut short.
    wchar_t text[1024] = {};
    TOOLINFO info = ToolInfo(pWnd, nIDTool);
    info.lpszText = text;
    // The buffer's size goes in wParam (comctl32 6).
    SendMessage(TTM_GETTEXT, 1024, reinterpret_cast<LPARAM>(&info));
    str = text;
}
