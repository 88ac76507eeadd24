// Subclassing (a window's messages taken over by an object) and reflection:
// the parent's default handling offers what a control sent it (commands,
// notifications, colours, owner drawing, scrolling) to the control's object,
// whose message map answers under WM_REFLECT_BASE + message. Owner-drawn
// menu items are drawn and measured by the CMenu object of the menu that
// holds them.
#include <afx/Wnd.h>

#include <afx/Menu.h>
#include <afx/StdControls.h>

#include "HandleMap.h"

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Refuses a null handle, an object that already holds a window, a window another object owns,
    // or a handle that is not a window.
    if (!hWnd || m_hWnd || afx_internal::LookupWindow(hWnd) || !::IsWindow(hWnd))
        return FALSE;
    AttachAndSubclass(hWnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // A missing item gives GetDlgItem null, which SubclassWindow refuses.
    return pParent && SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // The old procedure is restored only while AfxWndProc is still installed; clearing m_pfnSuper
    // sends any later DefWindowProc call to the system's procedure.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)) == AfxWndProc)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow()
{
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::ReflectMessage(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only controls with permanent objects receive reflected messages; for others the result is
    // FALSE and the parent goes on.
    CWnd* pChild = FromHandlePermanent(hWndChild);
    return pChild && pChild->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    AFX_MSGCALL call = {message, wParam, lParam, 0, nullptr, pResult};
    switch (message) {
    case WM_COMMAND:
        // Reflected commands are keyed by the notification code in HIWORD(wParam).
        return DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, call, pResult);
    case WM_NOTIFY:
        // The answer travels through call's pResult, which the handler writes; lParam is taken to
        // be a valid NMHDR.
        return DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, 0, call, nullptr);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return DispatchToMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, call, pResult);
    default:
        return DispatchToMap(WM_REFLECT_BASE + message, 0, 0, call, pResult);
    }
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    LRESULT lResult = 0;
    // The message is rebuilt from nCtlColor as an offset: CTLCOLOR_EDIT (1) gives WM_CTLCOLOREDIT.
    // A window colouring itself is not reflected.
    if (pWnd && pWnd->m_hWnd != m_hWnd &&
        ReflectMessage(pWnd->m_hWnd, WM_CTLCOLORMSGBOX + nCtlColor, reinterpret_cast<WPARAM>(pDC->m_hDC),
                       reinterpret_cast<LPARAM>(pWnd->m_hWnd), &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    LRESULT lResult = 0;
    // A window's own scroll bars arrive with no control object and go straight to Default.
    if (pScrollBar && ReflectMessage(pScrollBar->m_hWnd, WM_HSCROLL, MAKEWPARAM(nSBCode, nPos),
                                     reinterpret_cast<LPARAM>(pScrollBar->m_hWnd), &lResult))
        return;
    Default();
}

void CWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    LRESULT lResult = 0;
    if (pScrollBar && ReflectMessage(pScrollBar->m_hWnd, WM_VSCROLL, MAKEWPARAM(nSBCode, nPos),
                                     reinterpret_cast<LPARAM>(pScrollBar->m_hWnd), &lResult))
        return;
    Default();
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct->CtlType == ODT_MENU) {
        // For menu items, hwndItem holds the menu handle, not a window.
        CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
        if (!pMenu)  // a pop-up of an attached menu
            pMenu = afx_internal::MenuHoldingItem(lpDrawItemStruct->itemID, lpDrawItemStruct->itemData);
        if (pMenu) {
            pMenu->DrawItem(lpDrawItemStruct);
            return;
        }
    } else {
        LRESULT lResult = 0;
        if (ReflectMessage(lpDrawItemStruct->hwndItem, WM_DRAWITEM, static_cast<WPARAM>(nIDCtl),
                           reinterpret_cast<LPARAM>(lpDrawItemStruct), &lResult))
            return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType == ODT_MENU) {
        // The message names only the item (its id and data): one command
        // may sit in the menu bar and in a context menu, each measured by
        // its own menu.
        if (CMenu* pMenu = afx_internal::MenuHoldingItem(lpMeasureItemStruct->itemID, lpMeasureItemStruct->itemData)) {
            pMenu->MeasureItem(lpMeasureItemStruct);
            return;
        }
    } else {
        LRESULT lResult = 0;
        // WM_MEASUREITEM carries no control handle, so the control is found by CtlID among this
        // window's children.
        HWND hWndCtrl = ::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID));
        if (hWndCtrl && ReflectMessage(hWndCtrl, WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                                       reinterpret_cast<LPARAM>(lpMeasureItemStruct), &lResult))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    LRESULT lResult = 0;
    // The comparison result comes from the control's handler, giving a negative, zero or positive
    // order for the two items.
    if (ReflectMessage(lpCompareItemStruct->hwndItem, WM_COMPAREITEM, static_cast<WPARAM>(nIDCtl),
                       reinterpret_cast<LPARAM>(lpCompareItemStruct), &lResult))
        return static_cast<int>(lResult);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    LRESULT lResult = 0;
    if (ReflectMessage(lpDeleteItemStruct->hwndItem, WM_DELETEITEM, static_cast<WPARAM>(nIDCtl),
                       reinterpret_cast<LPARAM>(lpDeleteItemStruct), &lResult))
        return;
    Default();
}

// The parent's part of reflection: these reach the control's object first.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()
