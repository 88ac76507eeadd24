// CDockContext: moving a docking bar by hand. StartDrag runs Track, a
// loop of its own with the mouse captured: each move goes to Move, which
// picks the frame side the bar would dock at (the cursor within
// dockMargin pixels inside one of the frame's client edges, on a side the
// bar may dock at); releasing the left button ends the drag (EndDrag docks
// the bar there); Escape, the right button, a lost capture or WM_QUIT (posted
// again) cancel it. This context docks only; a context of its own may float
// a bar (CFrameWnd::FloatControlBar). A bar owns its context
// (CControlBar::m_pDockContext) and deletes it with itself.
#pragma once
#include <afx/ControlBar.h>

class CDockContext {
public:
    enum { dockMargin = 32 };

    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext() = default;
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    // pt in screen coordinates, where the drag started.
    virtual void StartDrag(CPoint pt);
    // This context never floats a bar: nothing to toggle.
    virtual void ToggleDocking();
    // The drag loop; TRUE when the drag ended with the button released.
    virtual BOOL Track();
    virtual void Move(CPoint pt);
    virtual void EndDrag();
    virtual void CancelDrag();

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    CPoint m_ptLast;
    BOOL m_bDragging = FALSE;
    // The dock bar (AFX_IDW_DOCKBAR_xxx) the bar would go to now, 0 for none.
    UINT m_nDockBarID = 0;

protected:
    // The side under pt (screen coordinates) that the bar may dock at, or 0.
    UINT DockBarUnder(CPoint pt) const;
};
