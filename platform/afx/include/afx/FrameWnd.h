// Frames: a top-level window laid out as bars along its sides (in creation
// order), dock bars at the sides that docking was enabled for, and the view
// (pane AFX_IDW_PANE_FIRST) in what is left. Commands are routed to the
// active view first, then the frame, then the application; bars, and menus
// as they open, are updated through the same route (CCmdUI).
#pragma once
#include <afx/ControlBar.h>

class CView;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    static const CRect rectDefault;

    CFrameWnd() = default;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The layer's frame class (double clicks, arrow, no background: the bars
    // and the view cover it) when none is given.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Places bars, dock bars and the view over the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Creates the dock bars of the sides named (CBRS_ALIGN_xxx).
    void EnableDocking(DWORD dwDockStyle);
    // Docks the bar at dock bar nDockBarID (AFX_IDW_DOCKBAR_xxx), or at
    // the first side both allow when 0.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Takes the bar out of its dock bar into a small tool window of its own,
    // owned by the frame, whose top-left corner is at point (screen
    // coordinates) and whose client area is the bar's size. The window goes
    // when the bar docks again; closing it hides the bar.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    CControlBar* GetControlBar(UINT nID);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // Makes the view of pContext->m_pNewViewClass as child nID.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    // The active view, then the frame's own map, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL m_bAutoMenuEnable = TRUE;  // menu items without a handler are disabled

protected:
    // Creates the view when the context names its class.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // A frame is made with new and deleted when its window is gone; the
    // main window's end ends the application's loop.
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

    CView* m_pViewActive = nullptr;
    BOOL m_bInRecalcLayout = FALSE;
};

// The feature pack's frame: panes dock and show as bars do.
class CFrameWndEx : public CFrameWnd {
    DECLARE_DYNCREATE(CFrameWndEx)

public:
    void DockPane(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr) { DockControlBar(pBar, nDockBarID, lpRect); }
    void ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate);
};
