// The resizable docking-bar kit: CSizingControlBar, a control bar that
// docks at a side of a frame at a size of its own, which the user changes
// by dragging the bar's inner edge (the edge that faces the frame's view).
// Docked at the left or right it keeps its width (m_szVert.cx), at the top
// or bottom its height (m_szHorz.cy); the frame lays the rest out again as
// the edge moves. With a gripper the bar shows a caption band with its
// window text and a button that hides the bar through its frame. The
// caption starts a drag through the bar's docking context (m_pDockContext,
// made by EnableDocking when the bar has none), which docks the bar at the
// side it is dropped at. WM_CLOSE is ignored: a bar is hidden, not closed.
//
// A derived bar changes the non-client area by handling WM_NCCALCSIZE,
// WM_NCPAINT and WM_NCHITTEST itself, and its idle update by OnUpdateCmdUI.
#pragma once
#include <afxext.h>

class CSizingControlBar : public CControlBar {
    DECLARE_DYNAMIC(CSizingControlBar)

public:
    enum { edgeWidth = 5, captionHeight = 18, minSize = 32 };

    CSizingControlBar() = default;

    // sizeDefault is the bar's size at every side (its width counts when it
    // docks at the left or right, its height at the top or bottom).
    virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    // The sides the bar may dock at; makes the bar's docking context.
    void EnableDocking(DWORD dwDockStyle);

    BOOL IsHorzDocked() const { return m_pDockBar && (m_dwStyle & CBRS_ORIENT_HORZ); }
    BOOL IsVertDocked() const { return m_pDockBar && (m_dwStyle & CBRS_ORIENT_VERT); }
    BOOL HasGripper() const { return m_bHasGripper; }
    // The inner edge the user drags, in window coordinates (empty when undocked).
    CRect GetEdgeRect() const;

    // Whether the inner edge can be dragged, and whether the caption shows
    // the hide button; both yes for the kit's bars.
    virtual BOOL CanBeResized() const { return TRUE; }
    virtual BOOL CanBeClosed() const { return TRUE; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

    CSize m_szHorz = CSize(200, 200);   // docked at the top or bottom
    CSize m_szVert = CSize(200, 200);   // docked at the left or right
    CSize m_szFloat = CSize(200, 200);  // kept for bars that ask; bars do not float here
    CSize m_szMin = CSize(minSize, minSize);

protected:
    // The window side (HTLEFT ... HTBOTTOM) of the edge that faces the view.
    UINT InnerEdge() const;
    CRect GetCaptionRect() const;        // window coordinates
    CRect GetHideButtonRect() const;     // window coordinates
    // Resizing by the edge: the size the bar gets for the cursor at pt (screen).
    void TrackTo(CPoint pt);

    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    BOOL m_bHasGripper = TRUE;
    BOOL m_bTracking = FALSE;  // the edge is being dragged
    CPoint m_ptTrackStart;     // screen point where the drag began
    CSize m_szTrackStart;      // the bar's size then
    UINT m_nEdgeTracked = 0;   // HTLEFT ... HTBOTTOM
    DWORD m_dwNcAlign = 0;     // the side the non-client area was last laid out for
};
