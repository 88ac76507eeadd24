/*
 * Builds a dockable pane on CSizingControlBar: Create keeps the control-bar style and passes on
 * only the size of the rectangle, and ShowPane shows or hides through the docking frame when there
 * is one.
 */
#include <afx/DockablePane.h>

IMPLEMENT_DYNAMIC(CDockablePane, CSizingControlBar)

BOOL CDockablePane::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                           DWORD dwStyle, DWORD, DWORD dwControlBarStyle)
{
    m_dwControlBarStyle = dwControlBarStyle;
    const CRect size(rect);
    // The rectangle's position is dropped; only its width and height reach the base class.
    return CSizingControlBar::Create(lpszCaption, pParentWnd, size.Size(), bHasGripper, nID, dwStyle);
}

void CDockablePane::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    // Without a docking frame the pane is shown without being activated.
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->ShowControlBar(this, bShow, bDelay);
    else
        ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (bShow && bActivate)
        SetFocus();
}
