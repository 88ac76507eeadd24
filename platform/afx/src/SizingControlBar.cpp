/*
 * Control bar that docks at a frame side and is resized by dragging its inner edge. Its non-client
 * area holds that edge, on the side facing the frame's interior, plus an optional caption band
 * with the bar's text and a hide button. OnNcCalcSize carves these parts out of the window,
 * OnNcPaint draws them and OnNcHitTest maps points onto them. Pressing the caption starts the dock
 * context's drag. Pressing the edge captures the mouse, and TrackTo then updates the stored size
 * for the bar's orientation and asks the frame to lay out again.
 */
#include <SizingControlBar.h>

#include <afx/DockContext.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CSizingControlBar, CControlBar)
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, &CSizingControlBar::OnSetText)
END_MESSAGE_MAP()

BOOL CSizingControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper,
                               UINT nID, DWORD dwStyle)
{
    m_bHasGripper = bHasGripper;
    // One size serves the horizontal, vertical and floating layouts until the user resizes one of
    // them.
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    // Frame borders are removed because the bar draws its own edge in the non-client area.
    const DWORD dwWndStyle = TakeBarStyle(dwStyle) & ~(WS_THICKFRAME | WS_DLGFRAME | WS_BORDER);
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::CreateEx(0, lpszClass, lpszWindowName, dwWndStyle | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                          CRect(0, 0, sizeDefault.cx, sizeDefault.cy), pParentWnd, nID);
}

BOOL CSizingControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    // The default bar is 200 by 200 with a caption.
    return Create(lpszWindowName, pParentWnd, CSize(200, 200), TRUE, nID, dwStyle);
}

void CSizingControlBar::EnableDocking(DWORD dwDockStyle)
{
    CControlBar::EnableDocking(dwDockStyle);
    // A dock context is created only if the base did not already make one.
    if (!m_pDockContext)
        m_pDockContext = new CDockContext(this);
}

CSize CSizingControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A stretched bar asks for 32767 along its length. The other dimension always comes from the
    // stored size for that orientation.
    if (bHorz)
        return CSize(bStretch ? 32767 : m_szHorz.cx, m_szHorz.cy);
    return CSize(m_szVert.cx, bStretch ? 32767 : m_szVert.cy);
}

CSize CSizingControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // The length argument is ignored, and only the stretch and horizontal mode flags are used.
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

// The sizing edge faces away from the docked side: a bar docked left has its edge on the right.
// The first matching alignment wins, and a bar with no alignment gets 0.
UINT CSizingControlBar::InnerEdge() const
{
    if (m_dwStyle & CBRS_ALIGN_LEFT)
        return HTRIGHT;
    if (m_dwStyle & CBRS_ALIGN_RIGHT)
        return HTLEFT;
    if (m_dwStyle & CBRS_ALIGN_TOP)
        return HTBOTTOM;
    if (m_dwStyle & CBRS_ALIGN_BOTTOM)
        return HTTOP;
    return 0;
}

CRect CSizingControlBar::GetEdgeRect() const
{
    CRect window;
    GetWindowRect(&window);
    // The rectangle is moved to the window's own top-left origin, the coordinates a window DC and
    // the hit test use.
    window.OffsetRect(-window.left, -window.top);
    switch (InnerEdge()) {
    case HTRIGHT:
        return CRect(window.right - edgeWidth, 0, window.right, window.bottom);
    case HTLEFT:
        return CRect(0, 0, edgeWidth, window.bottom);
    case HTBOTTOM:
        return CRect(0, window.bottom - edgeWidth, window.right, window.bottom);
    case HTTOP:
        return CRect(0, 0, window.right, edgeWidth);
    default:
        // A bar with no alignment has no edge.
        return CRect();
    }
}

CRect CSizingControlBar::GetCaptionRect() const
{
    if (!m_bHasGripper)
        return CRect();
    CRect window;
    GetWindowRect(&window);
    CRect caption(0, 0, window.Width(), captionHeight);
    const UINT edge = InnerEdge();
    // The caption always spans the top and is shortened on the edge's side. An edge at the top
    // pushes the caption down below it.
    if (edge == HTLEFT)
        caption.left += edgeWidth;
    else if (edge == HTRIGHT)
        caption.right -= edgeWidth;
    else if (edge == HTTOP)
        caption.OffsetRect(0, edgeWidth);
    return caption;
}

CRect CSizingControlBar::GetHideButtonRect() const
{
    CRect caption = GetCaptionRect();
    if (caption.IsRectEmpty() || !CanBeClosed())
        return CRect();
    // The button is at the caption's right end, inset 1 pixel top and bottom and 2 pixels on the
    // right.
    return CRect(caption.right - captionHeight, caption.top + 1, caption.right - 2, caption.bottom - 1);
}

// The alignment is recorded in m_dwNcAlign, so OnSize can tell when the bar has moved to another
// side.
void CSizingControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    // The client area: the window less the inner edge and the caption band.
    m_dwNcAlign = m_dwStyle & CBRS_ALIGN_ANY;
    RECT& rc = lpncsp->rgrc[0];
    switch (InnerEdge()) {
    case HTRIGHT: rc.right -= edgeWidth; break;
    case HTLEFT: rc.left += edgeWidth; break;
    case HTBOTTOM: rc.bottom -= edgeWidth; break;
    case HTTOP: rc.top += edgeWidth; break;
    default: break;
    }
    if (m_bHasGripper)
        rc.top += captionHeight;
    // The client area never turns inside out: a window smaller than its edge plus caption gets an
    // empty client area.
    rc.bottom = std::max(rc.top, rc.bottom);
    rc.right = std::max(rc.left, rc.right);
}

void CSizingControlBar::OnNcPaint()
{
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // The client rectangle is moved to window coordinates and excluded from clipping, so only the
    // non-client area is painted.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    dc.ExcludeClipRect(&client);
    dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));

    CRect edge = GetEdgeRect();
    if (!edge.IsRectEmpty())
        dc.Draw3dRect(&edge, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));

    CRect caption = GetCaptionRect();
    if (caption.IsRectEmpty())
        return;
    CString text;
    GetWindowText(text);
    CRect button = GetHideButtonRect();
    // The text runs from 4 pixels inside the caption up to the button, or to the caption's end
    // when there is no button.
    CRect textRect(caption.left + 4, caption.top, button.IsRectEmpty() ? caption.right : button.left - 2, caption.bottom);
    HGDIOBJ hOldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc.SelectObject(hOldFont);
    if (button.IsRectEmpty())
        return;
    // A cross drawn with lines: it needs no symbol font.
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* pOldPen = dc.SelectObject(&pen);
    const CPoint c = button.CenterPoint();
    // Two passes one pixel apart give each stroke of the cross a width of 2 pixels.
    for (int d = 0; d < 2; ++d) {
        dc.MoveTo(c.x - 4 + d, c.y - 4);
        dc.LineTo(c.x + 4 + d, c.y + 4);
        dc.MoveTo(c.x + 3 + d, c.y - 4);
        dc.LineTo(c.x - 5 + d, c.y + 4);
    }
    dc.SelectObject(pOldPen);
}

LRESULT CSizingControlBar::OnNcHitTest(CPoint point)
{
    CRect window;
    GetWindowRect(&window);
    const CPoint pt(point.x - window.left, point.y - window.top);
    // The button is tested first because it lies inside the caption, and the caption is tested
    // before the edge.
    if (GetHideButtonRect().PtInRect(pt))
        return HTCLOSE;
    if (GetCaptionRect().PtInRect(pt))
        return HTCAPTION;
    if (GetEdgeRect().PtInRect(pt))
        return CanBeResized() ? InnerEdge() : HTBORDER;
    return window.PtInRect(point) ? HTCLIENT : HTNOWHERE;
}

void CSizingControlBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // Never the default: it would move a child window by its caption.
    if (nHitTest == HTCAPTION) {
        if (m_pDockContext)
            m_pDockContext->StartDrag(point);
        return;
    }
    // Only the edge that InnerEdge reports starts tracking. The 0 of a bar with no alignment never
    // does.
    if (nHitTest != InnerEdge() || nHitTest == 0)
        return;
    CRect window;
    GetWindowRect(&window);
    m_bTracking = TRUE;
    m_nEdgeTracked = nHitTest;
    m_ptTrackStart = point;
    // Tracking starts from the window's current size and the press point, both in screen
    // coordinates.
    m_szTrackStart = window.Size();
    // Mouse capture sends the later moves and the button release to this bar even when the pointer
    // is outside it.
    SetCapture();
}

void CSizingControlBar::OnNcLButtonUp(UINT nHitTest, CPoint)
{
    // The bar is hidden when the button is released over the hide button.
    if (nHitTest != HTCLOSE)
        return;
    // Hiding through the frame lets it lay out again. A bar without a frame simply hides its
    // window.
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->ShowControlBar(this, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

void CSizingControlBar::TrackTo(CPoint pt)
{
    // Dragging the right edge 30 pixels to the right adds 30 to the width; for the left or top
    // edge the sign is reversed.
    const CSize delta = pt - m_ptTrackStart;
    CFrameWnd* pFrame = GetDockingFrame();
    CRect limit(0, 0, 32767, 32767);
    if (pFrame)
        pFrame->GetClientRect(&limit);
    if (m_nEdgeTracked == HTLEFT || m_nEdgeTracked == HTRIGHT) {
        const int cx = m_szTrackStart.cx + (m_nEdgeTracked == HTRIGHT ? delta.cx : -delta.cx);
        // Side edges change the vertical width. It is kept between m_szMin.cx and the frame's
        // width less minSize, and the minimum wins when the frame is narrower than that.
        m_szVert.cx = std::clamp(cx, static_cast<int>(m_szMin.cx), std::max(static_cast<int>(m_szMin.cx), limit.Width() - minSize));
    } else {
        const int cy = m_szTrackStart.cy + (m_nEdgeTracked == HTBOTTOM ? delta.cy : -delta.cy);
        m_szHorz.cy = std::clamp(cy, static_cast<int>(m_szMin.cy), std::max(static_cast<int>(m_szMin.cy), limit.Height() - minSize));
    }
    if (pFrame)
        pFrame->RecalcLayout();
    // A WM_SIZE to the dock bar rearranges the bars inside it.
    if (m_pDockBar)
        m_pDockBar->SendMessage(WM_SIZE);
}

void CSizingControlBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        CControlBar::OnMouseMove(nFlags, point);
        return;
    }
    // Mouse messages arrive in client coordinates, but the tracking start point is in screen
    // coordinates.
    ClientToScreen(&point);
    TrackTo(point);
}

void CSizingControlBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        CControlBar::OnLButtonUp(nFlags, point);
        return;
    }
    ClientToScreen(&point);
    TrackTo(point);
    // The final position is applied before tracking ends.
    m_bTracking = FALSE;
    ::ReleaseCapture();
}

void CSizingControlBar::OnCaptureChanged(CWnd* pWnd)
{
    // Losing capture in any other way ends tracking without applying the last position.
    m_bTracking = FALSE;
    CControlBar::OnCaptureChanged(pWnd);
}

void CSizingControlBar::OnClose()
{
    // A docking bar is hidden (its caption button), never closed by WM_CLOSE.
}

// After the base handles the size, a change of alignment triggers SWP_FRAMECHANGED. That sends
// WM_NCCALCSIZE again, which rebuilds the edge and caption for the new side.
void CSizingControlBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    // Docked at another side: the edge and the caption move with it.
    if ((m_dwStyle & CBRS_ALIGN_ANY) != m_dwNcAlign)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

LRESULT CSizingControlBar::OnSetText(WPARAM, LPARAM)
{
    // The default handling stores the text first. The frame is then redrawn because the caption
    // shows that text in the non-client area.
    const LRESULT lResult = Default();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return lResult;
}
