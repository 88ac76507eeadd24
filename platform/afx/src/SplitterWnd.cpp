/*
 * Lays out a fixed grid of child panes, at most 16 rows by 16 columns, separated by bars the user
 * can drag. CreateStatic sizes the row and column tables and creates the window. CreateView puts
 * one view in each cell under a control ID from IdFromRowCol, and GetPane later finds the view by
 * that same ID. RecalcLayout turns ideal and minimum sizes into current sizes through Layout and
 * moves all panes in one batch. A drag draws an inverted tracker, and releasing the button writes
 * a new ideal size and lays out again; hit codes 1–15 name the bar below a row, and codes from 101
 * name the bar right of a column.
 */
#include <afx/SplitterWnd.h>

#include <afx/FrameWnd.h>
#include <afx/View.h>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

BOOL CSplitterWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class is registered only when the caller named none; COLOR_BTNFACE + 1 is the system-color
    // brush form, so uncovered areas show in the button-face color.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Painting this window, including the bars and the tracker, then leaves the panes' areas
    // untouched.
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // The limit of 16 matches the hit codes: row bars use 1–15 and column bars start at 101, so
    // the two ranges cannot meet.
    if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    // All sizes start at zero; ideal sizes come later from CreateView, SetRowInfo or
    // SetColumnInfo.
    m_rows.assign(static_cast<size_t>(nRows), CRowColInfo{0, 0, 0});
    m_cols.assign(static_cast<size_t>(nCols), CRowColInfo{0, 0, 0});
    CRect rect(0, 0, 0, 0);
    // The window starts at the parent's full client size; with no parent it is created with an
    // empty rectangle.
    if (pParentWnd)
        pParentWnd->GetClientRect(&rect);
    return CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // An index out of range or a cell that already holds a pane is refused, so each cell has at
    // most one pane.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || GetPane(row, col))
        return FALSE;
    // Each view created in a row or column overwrites that row's ideal height or that column's
    // ideal width, so the last call wins.
    m_rows[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
    m_cols[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    CObject* pObject = pViewClass->CreateObject();
    // An object that is not a CWnd is deleted and the call fails.
    CWnd* pWnd = dynamic_cast<CWnd*>(pObject);
    if (!pWnd) {
        delete pObject;
        return FALSE;
    }
    // The caller's context is copied, so setting m_pNewViewClass leaves the caller's struct
    // unchanged.
    CCreateContext context;
    if (pContext)
        context = *pContext;
    context.m_pNewViewClass = pViewClass;
    // The control ID encodes the cell; GetPane looks the pane up by this same ID.
    if (!pWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                      static_cast<UINT>(IdFromRowCol(row, col)), &context)) {
        delete pWnd;
        return FALSE;
    }
    return TRUE;
}

// The row must be below GetRowCount(), because no range check is made; the change takes effect at
// the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    m_rows[static_cast<size_t>(row)].nIdealSize = cyIdeal;
    m_rows[static_cast<size_t>(row)].nMinSize = cyMin;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    m_cols[static_cast<size_t>(col)].nIdealSize = cxIdeal;
    m_cols[static_cast<size_t>(col)].nMinSize = cxMin;
}

// Reports the size from the last layout, not the ideal size.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = m_rows[static_cast<size_t>(row)].nCurSize;
    cyMin = m_rows[static_cast<size_t>(row)].nMinSize;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = m_cols[static_cast<size_t>(col)].nCurSize;
    cxMin = m_cols[static_cast<size_t>(col)].nMinSize;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    // Null when no child has the cell's ID or when that child has no permanent CWnd object.
    return FromHandlePermanent(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

void CSplitterWnd::Layout(std::vector<CRowColInfo>& infos, int nTotal, int nGap)
{
    // Each but the last gets its ideal size while room lasts; one below its
    // minimum gets nothing; the last takes the rest.
    int left = nTotal;
    for (size_t i = 0; i < infos.size(); ++i) {
        CRowColInfo& info = infos[i];
        // The last entry ignores its ideal and minimum sizes and takes whatever is left, never
        // below 0.
        if (i + 1 == infos.size()) {
            info.nCurSize = std::max(0, left);
            break;
        }
        // Example: ideals {100, 200, any}, nTotal 400, nGap 6: the first gets 100 and left becomes
        // 294; the second gets min(200, 288) = 200 and left becomes 88; the last gets 88. An entry
        // cut below its minimum gets 0, but its gap is still subtracted.
        int size = std::min(info.nIdealSize, std::max(0, left - nGap));
        if (size < info.nMinSize)
            size = 0;
        info.nCurSize = size;
        left -= size + nGap;
    }
}

void CSplitterWnd::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    // The border is inset on every side, so the first pane starts at (m_cxBorder, m_cyBorder), the
    // same origin that BarRect and StopTracking count from.
    client.DeflateRect(m_cxBorder, m_cyBorder);
    Layout(m_rows, client.Height(), m_cySplitterGap);
    Layout(m_cols, client.Width(), m_cxSplitterGap);
    // The moves are batched so all panes change position together.
    HDWP hDWP = ::BeginDeferWindowPos(GetRowCount() * GetColumnCount());
    int y = client.top;
    for (int row = 0; row < GetRowCount(); ++row) {
        int x = client.left;
        const int cy = m_rows[static_cast<size_t>(row)].nCurSize;
        for (int col = 0; col < GetColumnCount(); ++col) {
            const int cx = m_cols[static_cast<size_t>(col)].nCurSize;
            // An empty cell keeps its space, and the running x still moves past it.
            if (CWnd* pPane = GetPane(row, col))
                hDWP = ::DeferWindowPos(hDWP, pPane->m_hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
            x += cx + m_cxSplitterGap;
        }
        y += cy + m_cySplitterGap;
    }
    ::EndDeferWindowPos(hDWP);
    // Repaints so the bars are drawn at their new places.
    Invalidate();
}

// A hit code from 1 to 16 names the bar below row ht-1; any other code names the bar right of
// column ht-101. Example: border 2 and row 0 at 100 give BarRect(1) a top of 102 and a height of
// one gap. Bars span the full client width or height.
CRect CSplitterWnd::BarRect(int ht) const
{
    CRect client;
    GetClientRect(&client);
    if (ht >= 1 && ht <= 16) {
        int y = m_cyBorder;
        for (int row = 0; row < ht; ++row)
            y += m_rows[static_cast<size_t>(row)].nCurSize + (row + 1 < ht ? m_cySplitterGap : 0);
        return CRect(client.left, y, client.right, y + m_cySplitterGap);
    }
    int x = m_cxBorder;
    const int col = ht - 101;
    // Column ht-101 is counted in full, with a gap after each earlier column, so the bar starts
    // right after it.
    for (int c = 0; c <= col; ++c)
        x += m_cols[static_cast<size_t>(c)].nCurSize + (c < col ? m_cxSplitterGap : 0);
    return CRect(x, client.top, x + m_cxSplitterGap, client.bottom);
}

int CSplitterWnd::HitTest(CPoint pt) const
{
    // n rows give n-1 bars. A return of 0 means the point is on no bar, and callers read that as
    // false.
    for (int row = 0; row + 1 < GetRowCount(); ++row)
        if (BarRect(row + 1).PtInRect(pt))
            return row + 1;
    for (int col = 0; col + 1 < GetColumnCount(); ++col)
        if (BarRect(101 + col).PtInRect(pt))
            return 101 + col;
    return 0;
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // Borders are not drawn; only bars get a face and a 3-D edge.
    if (!pDC || nType == splitBorder)
        return;
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
    // DSTINVERT flips the pixels, so a second call on the same rectangle restores them; draws and
    // erases must come in pairs.
    CDC* pDC = GetDC();
    ::PatBlt(pDC->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
    ReleaseDC(pDC);
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    for (int row = 0; row + 1 < GetRowCount(); ++row)
        OnDrawSplitter(&dc, splitBar, BarRect(row + 1));
    for (int col = 0; col + 1 < GetColumnCount(); ++col)
        OnDrawSplitter(&dc, splitBar, BarRect(101 + col));
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Layout is skipped while minimized and while the row table is empty, before CreateStatic
    // fills it.
    if (nType != SIZE_MINIMIZED && !m_rows.empty())
        RecalcLayout();
}

void CSplitterWnd::StartTracking(int ht)
{
    m_htTrack = ht;
    m_bTracking = TRUE;
    m_rectTracker = BarRect(ht);
    // Mouse capture keeps move and button-up messages coming after the pointer leaves the bar.
    SetCapture();
    // Draws the tracker; OnMouseMove and StopTracking erase it by inverting the same rectangle
    // again.
    OnInvertTracker(m_rectTracker);
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    // Does nothing when no drag is running, for example on a button-up that did not start on a
    // bar.
    if (!m_bTracking)
        return;
    // The tracker is erased while its rectangle is still known, before the state is cleared.
    OnInvertTracker(m_rectTracker);
    m_bTracking = FALSE;
    ::ReleaseCapture();
    // A cancelled drag leaves every size as it was.
    if (!bAccept)
        return;
    // The bar's new place gives the row (column) before it its ideal size.
    if (m_htTrack <= 16) {
        int top = m_cyBorder;
        for (int row = 0; row + 1 < m_htTrack; ++row)
            top += m_rows[static_cast<size_t>(row)].nCurSize + m_cySplitterGap;
        // Example: border 2, hit code 1, tracker top moved to 150: row 0 gets ideal 148. Above the
        // row's top, the result is clamped to 0.
        m_rows[static_cast<size_t>(m_htTrack - 1)].nIdealSize = std::max(0L, m_rectTracker.top - top);
    } else {
        const int col = m_htTrack - 101;
        int left = m_cxBorder;
        for (int c = 0; c < col; ++c)
            left += m_cols[static_cast<size_t>(c)].nCurSize + m_cxSplitterGap;
        // The column case matches: with border 2 and the tracker left at 90, column 0 gets ideal
        // 88.
        m_cols[static_cast<size_t>(col)].nIdealSize = std::max(0L, m_rectTracker.left - left);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (int ht = HitTest(point)) {
        StartTracking(ht);
        CRect bar = BarRect(ht);
        // The offset is where inside the bar the pointer grabbed it, so the same point stays under
        // the pointer while dragging.
        m_ptTrackOffset = CPoint(point.x - bar.left, point.y - bar.top);
    }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    CRect client;
    GetClientRect(&client);
    CRect rect = m_rectTracker;
    // The tracker moves only along its bar's axis and is clamped so it stays inside the client
    // area, top between 0 and bottom minus the gap.
    if (m_htTrack <= 16)
        rect.OffsetRect(0, std::max(0L, std::min(client.bottom - m_cySplitterGap, point.y - m_ptTrackOffset.y)) - rect.top);
    else
        rect.OffsetRect(std::max(0L, std::min(client.right - m_cxSplitterGap, point.x - m_ptTrackOffset.x)) - rect.left, 0);
    // It is redrawn only when it moved: the old place is inverted back, then the new one is drawn.
    if (!rect.EqualRect(&m_rectTracker)) {
        OnInvertTracker(m_rectTracker);
        m_rectTracker = rect;
        OnInvertTracker(m_rectTracker);
    }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        // During a drag the drag's cursor stays, even when the pointer is off the bar.
        int ht = m_bTracking ? m_htTrack : HitTest(point);
        if (ht) {
            ::SetCursor(::LoadCursor(nullptr, ht <= 16 ? IDC_SIZENS : IDC_SIZEWE));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnCancelMode()
{
    // Losing the mode ends a drag without applying it, and the tracker is erased first.
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}
