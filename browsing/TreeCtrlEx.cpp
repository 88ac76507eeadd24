/*
 * Paints the tree without flicker by skipping erasing, drawing the control's own picture into an
 * off-screen bitmap and copying it to the window with one BitBlt. Mouse moves inside and outside
 * the client area, and resizes, invalidate without erasing, so every redraw goes through this same
 * path.
 */
#include "TreeCtrlEx.h"

BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_NCMOUSEMOVE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CTreeCtrlEx::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    return TRUE;  // the painting covers everything
}

void CTreeCtrlEx::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A zero width or height gives nothing to draw, and the bitmaps below need a non-empty size.
    if (client.IsRectEmpty())
        return;
    // The tree as the control draws it, off screen.
    CDC tree;
    tree.CreateCompatibleDC(&dc);
    CBitmap treeBitmap;
    treeBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* pOldTree = tree.SelectObject(&treeBitmap);
    // The fill gives any area the control leaves unpainted the window colour, so the keyed copy
    // below drops it too.
    tree.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    // Passing the memory DC as wParam makes the common control draw into it instead of the screen.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(tree.m_hDC), 0);
    // Onto white, the window colour left out.
    CDC result;
    result.CreateCompatibleDC(&dc);
    CBitmap resultBitmap;
    resultBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* pOldResult = result.SelectObject(&resultBitmap);
    result.FillSolidRect(&client, RGB(255, 255, 255));
    ::TransparentBlt(result.m_hDC, 0, 0, client.Width(), client.Height(), tree.m_hDC, 0, 0, client.Width(),
                     client.Height(), ::GetSysColor(COLOR_WINDOW));
    // A single copy to the screen leaves no moment where a half-drawn tree shows.
    dc.BitBlt(0, 0, client.Width(), client.Height(), &result, 0, 0, SRCCOPY);
    result.SelectObject(pOldResult);
    tree.SelectObject(pOldTree);
}

void CTreeCtrlEx::OnMouseMove(UINT nFlags, CPoint point)
{
    CTreeCtrl::OnMouseMove(nFlags, point);
    // FALSE skips the erase, which OnEraseBkgnd ignores anyway.
    Invalidate(FALSE);
}

void CTreeCtrlEx::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    CTreeCtrl::OnNcMouseMove(nHitTest, point);
    Invalidate(FALSE);
}

void CTreeCtrlEx::OnSize(UINT nType, int cx, int cy)
{
    CTreeCtrl::OnSize(nType, cx, cy);
    Invalidate(FALSE);
}
