/*
 * Drags a control bar to a dock bar of its frame. StartDrag resets the state and runs Track, a
 * local message loop with the mouse captured by the bar; each mouse position is mapped to the dock
 * bar whose edge band it lies in. Releasing the left button docks the bar there through the frame;
 * a right click, Escape, a loss of capture or WM_QUIT cancels the drag. ToggleDocking does
 * nothing.
 */
#include <afx/DockContext.h>

#include <afx/FrameWnd.h>

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar->GetDockingFrame())
{
}

void CDockContext::StartDrag(CPoint pt)
{
    if (!m_pDockSite)
        m_pDockSite = m_pBar->GetDockingFrame();
    m_ptLast = pt;
    m_nDockBarID = 0;
    m_bDragging = TRUE;
    Track();
}

void CDockContext::ToggleDocking()
{
}

BOOL CDockContext::Track()
{
    if (!m_pBar->m_hWnd)
        return FALSE;
    m_pBar->SetCapture();
    for (;;) {
        MSG msg;
        // WM_QUIT is posted again so the outer message loop still sees it, then the drag is
        // cancelled.
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            CancelDrag();
            return FALSE;
        }
        // Another window took the capture: the drag is cancelled and the message is still
        // dispatched.
        if (::GetCapture() != m_pBar->m_hWnd) {
            CancelDrag();
            ::DispatchMessage(&msg);
            return FALSE;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            // Casting to signed short keeps positions left of or above the window negative; the
            // point is then turned into screen coordinates to compare with the dock site.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            Move(pt);
            break;
        }
        case WM_LBUTTONUP: {
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            Move(pt);
            EndDrag();
            return TRUE;
        }
        case WM_RBUTTONDOWN:
            CancelDrag();
            return FALSE;
        // Other keys are dropped, not dispatched, while dragging.
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                CancelDrag();
                return FALSE;
            }
            break;
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
}

UINT CDockContext::DockBarUnder(CPoint pt) const
{
    if (!m_pDockSite || !m_pDockSite->m_hWnd)
        return 0;
    CRect client;
    m_pDockSite->GetClientRect(&client);
    m_pDockSite->ClientToScreen(&client);
    if (!client.PtInRect(pt))
        return 0;
    // A point is near a side when it lies inside the client area and within dockMargin of that
    // edge. Sides are tried left, right, top, bottom, so a corner near both left and top picks
    // left. A side counts only if the bar's dock style allows it and the frame has that dock bar.
    const struct {
        DWORD dwAlign;
        UINT nID;
        bool bNear;
    } sides[] = {
        {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, pt.x < client.left + dockMargin},
        {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, pt.x >= client.right - dockMargin},
        {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, pt.y < client.top + dockMargin},
        {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, pt.y >= client.bottom - dockMargin},
    };
    for (const auto& side : sides)
        if (side.bNear && (m_pBar->m_dwDockStyle & side.dwAlign) && m_pDockSite->GetControlBar(side.nID))
            return side.nID;
    return 0;
}

void CDockContext::Move(CPoint pt)
{
    m_ptLast = pt;
    m_nDockBarID = DockBarUnder(pt);
}

void CDockContext::EndDrag()
{
    m_bDragging = FALSE;
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
    // Docks only if the last position was over a dock bar; otherwise the bar stays where it was.
    if (m_nDockBarID && m_pDockSite)
        m_pDockSite->DockControlBar(m_pBar, m_nDockBarID);
}

void CDockContext::CancelDrag()
{
    m_bDragging = FALSE;
    m_nDockBarID = 0;
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
}
