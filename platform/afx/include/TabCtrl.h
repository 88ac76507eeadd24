// The tab-strip kit: a window with a row of tabs over an area that shows
// the window of the selected tab, drawn in one of three looks (VS2003,
// VS2008, VS2010). The row can end in the strip's own buttons: scroll the
// tabs left and right, a menu button and a close button. What the user does
// (a tab selected, a click on a tab, a press of the menu or close button)
// reaches the owner through TabCtrlNotify; what the program does (Add,
// Delete, SetSel) is not reported back, except that a tab about to be
// deleted is announced.
//
// TabCtrl shows none of its buttons until asked; TabCtrlComplex is the strip
// with its scroll, menu and close buttons shown.
//
// Tabs are known by HTAB handles that stay valid until the tab is deleted.
// Several tabs may show the same window. The strip never destroys a tab's
// window: the owner does, after (or instead of) deleting the tab.
#pragma once
#include <afxwin.h>
#include <afx/ImageList.h>

#include <memory>
#include <vector>

class TabCtrl;
class TabCtrlItem;
// A tab's handle: a number given once per strip, so that the handle of a
// deleted tab never names a tab added later.
struct HTAB__;
using HTAB = HTAB__*;

// The looks of the strip.
enum class TabCtrlStyle { VS2003, VS2008, VS2010 };

// What the strip tells its owner; every notification comes on the strip's
// window thread, from the strip's mouse handling (or from Delete).
class TabCtrlNotify {
public:
    // The user made hTab the selected tab (its window is already shown).
    virtual void OnTabSelected(TabCtrl* /*pCtrl*/, HTAB /*hTab*/) {}
    // The left button went down and up on hTab; point is in the strip's client
    // coordinates (GetTabRect gives the tab's rectangle in the same).
    virtual void OnLButtonClick(TabCtrl* /*pCtrl*/, HTAB /*hTab*/, CPoint /*point*/) {}
    // The strip's menu or close button was pressed; rcButton is the button's
    // rectangle in the strip's client coordinates.
    virtual void OnButtonMenuClicked(TabCtrl* /*pCtrl*/, const CRect& /*rcButton*/) {}
    virtual void OnButtonCloseClicked(TabCtrl* /*pCtrl*/, const CRect& /*rcButton*/) {}
    // hTab is about to be removed by Delete or DeleteAll; it still exists.
    virtual void OnTabPreDestroy(TabCtrl* /*pCtrl*/, HTAB /*hTab*/) {}

protected:
    ~TabCtrlNotify() = default;
};

class TabCtrl : public CWnd {
public:
    // The strip's own buttons, from left to right at the end of the row.
    enum Button { ButtonScrollLeft, ButtonScrollRight, ButtonMenu, ButtonClose, ButtonCount };

    TabCtrl();
    ~TabCtrl() override;

    // The strip is a child window; it clips its children (the tab windows).
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, const RECT& rect, UINT nID);

    void SetNotifyManager(TabCtrlNotify* pNotify) { m_pNotify = pNotify; }
    TabCtrlNotify* GetNotifyManager() const { return m_pNotify; }

    void SetTabStyle(TabCtrlStyle style);
    TabCtrlStyle GetTabStyle() const { return m_style; }
    // pTabImages gives the tabs' icons (by each tab's image index);
    // pButtonImages, when given, the pictures of the strip's buttons in the
    // order of Button (scroll left, scroll right, menu, close), drawn in
    // place of the plain glyphs. Neither list is owned. The font is the one
    // of WM_SETFONT (CWnd::SetFont), the GUI font until then.
    void SetImageLists(CImageList* pTabImages, CImageList* pButtonImages = nullptr);

    void ShowButtonScroll(bool bShow);
    void ShowButtonMenu(bool bShow);
    void ShowButtonClose(bool bShow);
    // Each tab keeps its rightmost 16 pixels for a small cross, the mark the
    // owner checks clicks against (OnLButtonClick) to close that tab.
    void ShowTabCloseMark(bool bShow);
    bool IsButtonVisible(Button button) const;
    // A scroll button is enabled while there are tabs to scroll to that side.
    bool IsButtonEnabled(Button button) const;
    // The button's rectangle in client coordinates; empty when it is hidden.
    CRect GetButtonRect(Button button) const;

    // ---- Tabs ---------------------------------------------------------------
    // The first tab of a strip becomes its selected tab.
    HTAB Add(HWND hWnd, LPCTSTR lpszText, int nImage = -1);
    // hBefore null adds at the end.
    HTAB Insert(HTAB hBefore, HWND hWnd, LPCTSTR lpszText, int nImage = -1);
    // Announces the tab (OnTabPreDestroy), removes it and hides its window
    // unless another tab shows it; a deleted selected tab passes the
    // selection to the tab that takes its place, else to the one before.
    void Delete(HTAB hTab);
    void DeleteAll();

    int GetCount() const { return static_cast<int>(m_tabs.size()); }
    HTAB GetTab(int nIndex) const;
    int GetIndex(HTAB hTab) const;  // -1 for a handle that is not a tab of this strip
    bool IsExist(HTAB hTab) const { return GetIndex(hTab) >= 0; }
    HTAB GetSel() const { return m_hSel; }
    // Selects hTab, shows its window, hides the others and scrolls the tab into view.
    void SetSel(HTAB hTab);
    // Scrolls the row so that the whole tab shows.
    void EnsureVisible(HTAB hTab);

    void SetTabText(HTAB hTab, LPCTSTR lpszText);
    CString GetTabText(HTAB hTab) const;
    void SetTabImage(HTAB hTab, int nImage);
    int GetTabImage(HTAB hTab) const;
    void SetTabWnd(HTAB hTab, HWND hWnd);
    HWND GetTabWnd(HTAB hTab) const;
    void SetTabData(HTAB hTab, DWORD_PTR data);
    DWORD_PTR GetTabData(HTAB hTab) const;

    // The tab's rectangle in client coordinates, as laid out in the row (it
    // may lie beyond the row's visible part when the row is scrolled).
    CRect GetTabRect(HTAB hTab) const;
    bool IsTabVisible(HTAB hTab) const;
    // The visible tab under a client point, or null.
    HTAB HitTest(CPoint point) const;
    // The part of the client area under the row, where tab windows are shown.
    CRect GetWindowsArea() const;
    int GetRowHeight() const { return m_nRowHeight; }

    // Lays the row and the tab windows out again (after the owner changed
    // texts, images or windows) and repaints when asked.
    void Update(BOOL bRedraw = TRUE);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg LRESULT OnSetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // What lies under a point: one of the buttons, a tab, or nothing.
    struct Hit {
        int button = -1;
        HTAB hTab = nullptr;
    };

    void RecalcLayout();
    void PlaceWindows();
    void ClampScroll();
    int TabsRight() const;
    Hit HitTestAll(CPoint point) const;
    void Draw(CDC* pDC);
    HFONT Font() const;
    TabCtrlItem* Find(HTAB hTab) const;

    std::vector<std::unique_ptr<TabCtrlItem>> m_tabs;
    HTAB m_hSel = nullptr;
    UINT_PTR m_nLastHandle = 0;
    TabCtrlNotify* m_pNotify = nullptr;
    TabCtrlStyle m_style = TabCtrlStyle::VS2008;
    CImageList* m_pTabImages = nullptr;
    CImageList* m_pButtonImages = nullptr;
    HFONT m_hFont = nullptr;
    bool m_bShow[ButtonCount] = {false, false, false, false};
    bool m_bCloseMark = false;
    int m_nFirst = 0;  // the first tab shown at the row's left
    int m_nRowHeight = 24;
    CRect m_rcButtons[ButtonCount];
    // Mouse state: the button or tab the left button went down on, and what the mouse is over.
    Hit m_pressed;
    Hit m_hover;
    bool m_bTracking = false;
};

// The strip with its scroll, menu and close buttons shown.
class TabCtrlComplex : public TabCtrl {
public:
    TabCtrlComplex();
};
