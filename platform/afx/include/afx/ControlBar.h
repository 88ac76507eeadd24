// Control bars: windows along a side of a frame (tool bars, band
// containers, status bars, dialog bars, docking bars). A bar answers the
// frame's WM_SIZEPARENT by taking its side of the free client area, and
// WM_IDLEUPDATECMDUI by asking the frame's command handlers about its items.
// Bar styles (CBRS_xxx) live in the low word of the style given to Create;
// the rest is the window's style.
#pragma once
#include <afx/Wnd.h>

#include <vector>

#define CBRS_ALIGN_LEFT    0x1000L
#define CBRS_ALIGN_TOP     0x2000L
#define CBRS_ALIGN_RIGHT   0x4000L
#define CBRS_ALIGN_BOTTOM  0x8000L
#define CBRS_ALIGN_ANY     0xF000L
#define CBRS_BORDER_LEFT   0x0100L
#define CBRS_BORDER_TOP    0x0200L
#define CBRS_BORDER_RIGHT  0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY    0x0F00L
#define CBRS_TOOLTIPS      0x0010L
#define CBRS_FLYBY         0x0020L
#define CBRS_FLOAT_MULTI   0x0040L
#define CBRS_BORDER_3D     0x0080L
#define CBRS_HIDE_INPLACE  0x0008L
#define CBRS_SIZE_DYNAMIC  0x0004L
#define CBRS_SIZE_FIXED    0x0002L
#define CBRS_FLOATING      0x0001L
#define CBRS_GRIPPER       0x00400000L
#define CBRS_ORIENT_HORZ   (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT   (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ALL           0x0040FFFFL
#define CBRS_NOALIGN       0x00000000L
#define CBRS_LEFT          (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP           (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT         (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM        (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Modes of CalcDynamicLayout.
#define LM_STRETCH  0x01
#define LM_HORZ     0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY  0x20
#define LM_COMMIT   0x40

// Moves hWnd to rect as part of a layout (deferred when the layout defers).
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);

class CDockContext;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    ~CControlBar() override;
    DWORD m_dwStyle = 0;      // CBRS_xxx
    DWORD m_dwDockStyle = 0;  // sides it may dock at (EnableDocking)
    CFrameWnd* m_pDockSite = nullptr;
    CControlBar* m_pDockBar = nullptr;  // the dock bar holding it, when docked
    BOOL m_bAutoDelete = FALSE;         // deleted when its window is gone
    // How the bar is moved by hand (see DockContext.h); owned by the bar.
    CDockContext* m_pDockContext = nullptr;

    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    BOOL IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    CFrameWnd* GetDockingFrame() const;
    int GetCount() const { return 0; }

    // The size the bar wants: bHorz along the top or bottom, bStretch to
    // the whole side. The base takes the window's current size.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Updates the bar's items through pTarget's update handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    // Splits a Create style into the bar's part (m_dwStyle) and the window's.
    DWORD TakeBarStyle(DWORD dwStyle);

protected:
    void PostNcDestroy() override;
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // The bar's own commands and notifications go to its owner (the frame).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()
};

// A side of a frame that holds docked bars, side by side across the side.
class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)

public:
    BOOL Create(CFrameWnd* pParentWnd, DWORD dwStyle, UINT nID);
    void DockControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutBars();
};

// A bar made from a dialog template; its controls' commands go to the frame.
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)

public:
    CSize m_sizeDefault;
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    virtual BOOL OnInitDialog();
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The status bar: panes named by string ids (their texts come from the
// string resources; ID_SEPARATOR is an empty stretching pane).
class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetItemID(int nIndex) const { return m_ids[static_cast<size_t>(nIndex)]; }
    int CommandToIndex(UINT nIDFind) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const { ::SendMessage(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)); }
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void SetParts();
    std::vector<UINT> m_ids;
    std::vector<int> m_widths;  // -1: stretches
};

// The CCmdUI of a status pane: SetText writes the pane's text.
class CStatusCmdUI : public CCmdUI {
public:
    explicit CStatusCmdUI(CStatusBar* pBar) : m_pBar(pBar) {}
    void SetText(LPCTSTR lpszText) override;
    void Enable(BOOL bOn = TRUE) override;

private:
    CStatusBar* m_pBar;
};
