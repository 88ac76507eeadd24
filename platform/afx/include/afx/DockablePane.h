// The feature pack's docking pane, in its plain form: a resizable bar (the
// resizable docking-bar kit) with a caption, docked at a side of its frame,
// shown or hidden. It does not float, auto-hide or hold tabs.
#pragma once
#include <SizingControlBar.h>

// What a pane allows (the last argument of CDockablePane::Create).
#define AFX_CBRS_FLOAT 0x1
#define AFX_CBRS_AUTOHIDE 0x2
#define AFX_CBRS_RESIZE 0x4
#define AFX_CBRS_CLOSE 0x8
#define AFX_DEFAULT_DOCKING_PANE_STYLE (AFX_CBRS_FLOAT | AFX_CBRS_AUTOHIDE | AFX_CBRS_RESIZE | AFX_CBRS_CLOSE)
// How panes docked together show their tabs (kept for callers; no tabs here).
#define AFX_CBRS_REGULAR_TABS 0x1
#define AFX_CBRS_OUTLOOK_TABS 0x2

class CDockablePane : public CSizingControlBar {
    DECLARE_DYNAMIC(CDockablePane)

public:
    using CSizingControlBar::Create;
    // rect gives the pane's default size.
    virtual BOOL Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);

    // Shows or hides the pane through its frame (the frame's layout follows
    // at once unless bDelay); bActivate gives a shown pane the focus.
    virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
    BOOL IsPaneVisible() const { return IsVisible(); }
    DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }

    BOOL CanBeResized() const override { return (m_dwControlBarStyle & AFX_CBRS_RESIZE) != 0; }
    BOOL CanBeClosed() const override { return (m_dwControlBarStyle & AFX_CBRS_CLOSE) != 0; }

protected:
    DWORD m_dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE;
};
